// Every transfer syntax with a transformer, over every sample layout, source line step and row
// alignment: encode two frames, decode them back through the decoder factory, and compare.
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"
#include "foundations/adapterbase/transformers/tests/PixelFixtures.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "foundations/vxcodec/VXCodecSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace velor::vxcodec;

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataTransformerModule;
using namespace velor::dataadapters::testing;

namespace {
constexpr uint32_t kWidth = 7; // odd, so that alignment pads every row
constexpr uint32_t kHeight = 5;
constexpr uint32_t kFrames = 2;

bool IsLossy(int32_t code)
{
  return code == TransferSyntax::JPEGBaseline_Process1 ||
         code == TransferSyntax::JPEGExtended_Process2_4;
}

bool IsJpeg(int32_t code)
{
  return code == 5 || code == 6 || code == 12 || code == 22;
}

// The start-of-frame marker each JPEG code writes at each depth: baseline for 8 bits, extended
// for 12 bits of the lossy codes; lossless whenever the code asks for it or the depth needs it.
int ExpectedStartOfFrame(int32_t code, uint32_t bitsStored)
{
  if (code == 12 || code == 22 || bitsStored > 12)
    return 0xC3;
  return bitsStored <= 8 ? 0xC0 : 0xC1;
}

struct Case
{
  int32_t code;
  ImageKind kind;
  SourceRows rows;
  int32_t alignment;

  std::string Name() const
  {
    static const char* kRows[] = {"packed", "down", "up"};
    return "code " + std::to_string(code) + " " + kind.name + " " + kRows[static_cast<int>(rows)] +
           " align " + std::to_string(alignment);
  }
};

// The stored bytes of each frame as a reader puts them back into a container.
void LoadStored(ImageDataRow& row, const Case& c, bool planarStored,
                const std::vector<PointerDataType>& stored)
{
  DescribeContainer(row.ImagePixel, c.kind, kWidth, kHeight);
  row.FileMetaInformation.TransferSyntaxUID = static_cast<TransferSyntax::Enum>(c.code);
  FrameContainerDataType& frames = row.ImagePixel.Frames;
  const uint32_t bytes = c.kind.bitsAllocated / 8;
  const bool encapsulated = IsJpeg(c.code) || c.code == 25 || c.code == 26 || c.code == 29;
  frames.Compressed = encapsulated;
  const bool planes = !encapsulated && planarStored && c.kind.samples > 1;
  frames.Interlacing = planes ? Interlacing::Planar : Interlacing::Interleaved;
  frames.LineStep = static_cast<int>(kWidth * bytes * (planes ? 1 : c.kind.samples));
  for (uint32_t f = 0; f < stored.size(); ++f) {
    FrameContainerDataType::Frame* frame = frames.AddFrame(f);
    if (!planes) {
      frame->SetPlane(stored[f].GetData(), stored[f].GetSize(), 0, false);
      continue;
    }
    const uint32_t planeBytes = stored[f].GetSize() / 3;
    for (uint32_t k = 0; k < 3; ++k)
      frame->SetPlane(stored[f].GetData() + k * planeBytes, planeBytes, k, false);
  }
}

void RunCase(const Case& c)
{
  SCOPED_TRACE(c.Name());
  const ImageKind& kind = c.kind;
  ImageDataRow source;
  DescribeContainer(source.ImagePixel, kind, kWidth, kHeight);
  // Each conversion once: planes to pixels, pixels to planes, swapped to natural pixels.
  const bool planarTarget = kind.samples > 1 && kind.interlacing == Interlacing::Interleaved;
  source.ImagePixel.PlanarConfiguration =
      planarTarget ? PlanarConfiguration::ColorByPlane : PlanarConfiguration::ColorByPixel;
  std::vector<TruthImage> truths;
  for (uint32_t f = 0; f < kFrames; ++f) {
    truths.push_back(MakeTruth(kind, kWidth, kHeight, f));
    FillFrame(source.ImagePixel.Frames, f, kind, truths.back(), c.rows);
  }

  std::unique_ptr<DataTransformerEncoder> encoder = CreateDataTransformerEncoder(&source, c.code);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->IsEncapsulated(), IsJpeg(c.code) || c.code == 25 || c.code == 26);
  std::vector<PointerDataType> stored(kFrames);
  for (uint32_t f = 0; f < kFrames; ++f) {
    // The JPEG mode comes back to what it was, whatever the code sets for the frame.
    const int before = (c.code == 12 || c.code == 22) ? 0 : 1;
    SetJpegEncodingMode(&before);
    const bool encoded = encoder->EncodeRowFrame(&source, stored[f], f);
    EXPECT_EQ(GetJpegEncodingMode(), before);
    ASSERT_TRUE(encoded);
    if (IsJpeg(c.code)) {
      EXPECT_EQ(FindStartOfFrame(stored[f].GetData(), stored[f].GetSize()),
                ExpectedStartOfFrame(c.code, kind.bitsStored));
    }
  }
  // Native samples keep their machine order for every native code, big endian included: the
  // DICOM back ends swap them.
  if (!IsJpeg(c.code) && c.code < 25 && kind.bitsAllocated == 16) {
    const uint32_t first = truths[0].At(0, 0, 0);
    EXPECT_EQ(stored[0].GetData()[0], first & 0xFF);
    EXPECT_EQ(stored[0].GetData()[1], first >> 8);
  }
  // Source rows are left as they were.
  EXPECT_EQ(source.ImagePixel.Frames.Interlacing.GetValue(), kind.interlacing);

  ImageDataRow target;
  LoadStored(target, c, planarTarget, stored);
  const int32_t interleave = kind.samples == 1 ? Interlacing::Planar : kind.interlacing;
  std::unique_ptr<DataTransformerDecoder> decoder =
      CreateDataTransformerDecoder(&target, c.alignment, interleave);
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(decoder->DecodeImage(&target));

  const FrameContainerDataType& frames = target.ImagePixel.Frames;
  const uint32_t bytes = kind.bitsAllocated / 8;
  const uint32_t perRow = kWidth * bytes * (interleave != Interlacing::Planar ? kind.samples : 1);
  const uint32_t step = static_cast<uint32_t>(std::abs(c.alignment));
  const int32_t aligned = static_cast<int32_t>((perRow + step - 1) / step * step);
  EXPECT_EQ(frames.LineStep.GetValue(), c.alignment < 0 ? -aligned : aligned);
  EXPECT_EQ(frames.Interlacing.GetValue(), interleave);

  // Above 12 bits every code is coded losslessly.
  const uint32_t tolerance =
      IsLossy(c.code) && kind.bitsStored <= 12 ? 24u << (kind.bitsStored - 8) : 0;
  for (uint32_t f = 0; f < kFrames; ++f) {
    uint32_t worst = 0;
    for (uint32_t r = 0; r < kHeight; ++r)
      for (uint32_t col = 0; col < kWidth; ++col)
        for (uint32_t s = 0; s < kind.samples; ++s) {
          const uint32_t want = truths[f].At(r, col, s);
          const uint32_t got = DecodedSample(frames, f, r, col, s);
          worst = std::max(worst, want > got ? want - got : got - want);
        }
    EXPECT_LE(worst, tolerance) << "frame " << f;
  }
}

class RoundTripTest : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(RoundTripTest, EveryLayoutLineStepAndAlignment)
{
  for (const ImageKind& kind : kImageKinds)
    for (SourceRows rows : {SourceRows::Packed, SourceRows::PaddedDown, SourceRows::PaddedUp})
      for (int32_t alignment : {1, 4, -4})
        RunCase({GetParam(), kind, rows, alignment});
}

INSTANTIATE_TEST_SUITE_P(TransferSyntaxes, RoundTripTest,
                         ::testing::Values(1, 2, 4, 5, 6, 12, 22, 25, 26, 29),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "Code" + std::to_string(info.param);
                         });
} // namespace
