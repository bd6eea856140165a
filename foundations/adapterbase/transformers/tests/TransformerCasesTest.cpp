// The transformers' edge cases: which codes have a transformer, layouts a decoder refuses,
// signed samples, shallow samples, and streams or buffers that disagree with their container.
#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderTiff.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderTiff.h"
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"
#include "foundations/adapterbase/transformers/tests/PixelFixtures.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataTransformerModule;
using namespace velor::dataadapters::testing;

namespace {
const ImageKind& Kind(const char* name)
{
  for (const ImageKind& kind : kImageKinds)
    if (std::string(kind.name) == name)
      return kind;
  return kImageKinds[0];
}

// A row whose ImagePixel holds one frame of the kind, truth from MakeTruth.
struct SourceImage
{
  SourceImage(const ImageKind& kind, uint32_t width, uint32_t height,
              SourceRows rows = SourceRows::Packed)
      : truth(MakeTruth(kind, width, height))
  {
    DescribeContainer(row.ImagePixel, kind, width, height);
    FillFrame(row.ImagePixel.Frames, 0, kind, truth, rows);
  }
  const FrameContainerDataType::Frame* Frame() const { return row.ImagePixel.Frames.GetFrame(0); }

  ImageDataRow row;
  TruthImage truth;
};

// A container whose frame 0 holds `bytes` as its one buffer, described as the kind at that size.
void LoadStream(ImageDataRow& row, const ImageKind& kind, uint32_t width, uint32_t height,
                const PointerDataType& bytes, bool compressed)
{
  DescribeContainer(row.ImagePixel, kind, width, height);
  FrameContainerDataType& frames = row.ImagePixel.Frames;
  frames.Compressed = compressed;
  frames.Interlacing = Interlacing::Interleaved;
  frames.LineStep = static_cast<int>(width * kind.bitsAllocated / 8 * kind.samples);
  frames.AddFrame(0)->SetPlane(bytes.GetData(), bytes.GetSize(), 0, false);
}

TEST(TransformerFactoryTest, CodesWithoutTransformerAndRowsWithoutSyntax)
{
  ImageDataRow row;
  for (int32_t code : {0, 3, 7, 13, 23, 24, 27, 28, 30, -1}) {
    EXPECT_EQ(CreateDataTransformerEncoder(&row, code), nullptr) << code;
    row.FileMetaInformation.TransferSyntaxUID = static_cast<TransferSyntax::Enum>(code);
    EXPECT_EQ(CreateDataTransformerDecoder(&row, 1, 0), nullptr) << code;
  }
  // No decoder without a stored transfer syntax, even for the default one.
  ImageDataRow unset;
  ASSERT_TRUE(unset.FileMetaInformation.TransferSyntaxUID.IsNull());
  EXPECT_EQ(CreateDataTransformerDecoder(&unset, 1, 0), nullptr);
  unset.FileMetaInformation.TransferSyntaxUID = TransferSyntax::ImplicitVRLittleEndian;
  auto decoder = CreateDataTransformerDecoder(&unset, -4, 2);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetRowAlignment(), -4);
  EXPECT_EQ(decoder->GetInterleave(), 2);

  // Planar Configuration 0 asks for pixels; 1 and a null value for planes.
  auto planes = CreateDataTransformerEncoder(&row, 2);
  auto* flat = dynamic_cast<DataTransformerEncoderFlat*>(planes.get());
  ASSERT_NE(flat, nullptr);
  EXPECT_FALSE(flat->IsTargetInterleaved());
  row.ImagePixel.PlanarConfiguration = PlanarConfiguration::ColorByPixel;
  auto interleaved = CreateDataTransformerEncoder(&row, 1);
  EXPECT_TRUE(dynamic_cast<DataTransformerEncoderFlat&>(*interleaved).IsTargetInterleaved());
  EXPECT_FALSE(interleaved->EncodeImage(&row));
}

TEST(FlatEncoderTest, PackedPlanesAreConcatenatedAsTheyStand)
{
  SourceImage image(Kind("rgb8planar"), 3, 2);
  DataTransformerEncoderFlat encoder(false);
  PointerDataType out;
  ASSERT_TRUE(encoder.EncodeFrame(image.Frame(), out));
  std::string expected;
  for (uint32_t k = 0; k < 3; ++k)
    expected += image.Frame()->GetPlane(k)->GetBytes();
  EXPECT_EQ(out.GetBytes(), expected);
  // A frame without buffers is refused and leaves the output reset.
  FrameContainerDataType::Frame empty(&image.row.ImagePixel.Frames);
  EXPECT_FALSE(encoder.EncodeFrame(&empty, out));
  EXPECT_TRUE(out.IsNull());
  EXPECT_FALSE(encoder.EncodeRowFrame(&image.row, out, 1));
}

TEST(FlatEncoderTest, PlaneShorterThanItsRowsIsRefused)
{
  SourceImage image(Kind("grey16"), 5, 4, SourceRows::PaddedUp);
  FrameContainerDataType::Frame* frame = image.row.ImagePixel.Frames.GetFrame(0);
  // Cut the buffer one byte short of its last row.
  const PointerDataType* plane = frame->GetPlane(0);
  PointerDataType keep(*plane);
  frame->SetPlane(keep.GetData(), keep.GetSize() - 5, 0, false);
  PointerDataType out;
  EXPECT_FALSE(DataTransformerEncoderFlat(true).EncodeFrame(frame, out));
  DataTransformerDecoderFlat decoder(1, 0);
  EXPECT_FALSE(decoder.DecodeFrame(frame, out, 10));
  EXPECT_TRUE(out.IsNull());
}

TEST(FlatDecoderTest, AlignmentGivesTheLineStepAndBottomUpRows)
{
  for (int32_t alignment : {4, -4}) {
    SourceImage image(Kind("grey8"), 3, 2);
    DataTransformerDecoderFlat decoder(alignment, 0);
    ASSERT_TRUE(decoder.DecodeImage(&image.row));
    const FrameContainerDataType& frames = image.row.ImagePixel.Frames;
    EXPECT_EQ(frames.LineStep.GetValue(), alignment);
    const uint8_t* block = frames.GetFrame(0)->GetPlane(0)->GetData();
    ASSERT_EQ(frames.GetFrame(0)->GetPlane(0)->GetSize(), 8u);
    // Row 0 first, or last for bottom-up rows.
    const uint32_t row0 = alignment > 0 ? 0 : 4;
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(block[row0 + c], image.truth.At(0, c, 0));
  }
}

TEST(FlatDecoderTest, SampleLayoutsItRefuses)
{
  // One sample cannot be interleaved; planes are fine.
  SourceImage grey(Kind("grey8"), 4, 3);
  EXPECT_FALSE(DataTransformerDecoderFlat(1, 1).DecodeFrames(grey.row.ImagePixel));
  EXPECT_TRUE(DataTransformerDecoderFlat(1, 0).DecodeFrames(grey.row.ImagePixel));
  // Three samples only as RGB, in planes or in pixels; any other group is refused with its
  // Photometric Interpretation named. YBR_FULL is refused plain (only JPEG decodes it to RGB).
  struct LabelCase
  {
    PhotometricInterpretation::Enum label;
    const char* refusal; // null: read
  };
  for (const LabelCase& c :
       {LabelCase{PhotometricInterpretation::RGB, nullptr},
        LabelCase{PhotometricInterpretation::YBR_FULL,
                  "plain samples are read as one sample a pixel or as RGB, not as YBR_FULL"},
        LabelCase{PhotometricInterpretation::YBR_FULL_422,
                  "plain samples are read as one sample a pixel or as RGB, not as YBR_FULL_422"},
        LabelCase{PhotometricInterpretation::YBR_ICT,
                  "plain samples are read as one sample a pixel or as RGB, not as YBR_ICT"},
        LabelCase{PhotometricInterpretation::HSV,
                  "plain samples are read as one sample a pixel or as RGB, not as HSV"},
        LabelCase{PhotometricInterpretation::MONOCHROME2,
                  "plain samples are read as one sample a pixel or as RGB, not as MONOCHROME2"},
        LabelCase{PhotometricInterpretation::Unknown,
                  "plain samples are read as one sample a pixel or as RGB, not in an unknown "
                  "Photometric Interpretation"}}) {
    for (int32_t interleave : {0, 1}) {
      SourceImage colour(Kind("rgb8interleaved"), 4, 3);
      colour.row.ImagePixel.PhotometricInterpretation = c.label;
      DataTransformerDecoderFlat decoder(1, interleave);
      const std::string name = colour.row.ImagePixel.PhotometricInterpretation.ToString() +
                               " interleave " + std::to_string(interleave);
      EXPECT_EQ(decoder.DecodeFrames(colour.row.ImagePixel), c.refusal == nullptr) << name;
      if (c.refusal != nullptr) {
        EXPECT_EQ(decoder.GetRefusal().Code(), velor::core::StatusCode::Unsupported) << name;
        EXPECT_STREQ(decoder.GetRefusal().Text(), c.refusal) << name;
      }
    }
  }
  SourceImage unlabelled(Kind("rgb8interleaved"), 4, 3);
  unlabelled.row.ImagePixel.PhotometricInterpretation.Clear();
  DataTransformerDecoderFlat unlabelledDecoder(1, 0);
  EXPECT_FALSE(unlabelledDecoder.DecodeFrames(unlabelled.row.ImagePixel));
  EXPECT_STREQ(unlabelledDecoder.GetRefusal().Text(),
               "plain samples are read as one sample a pixel or as RGB, not without a "
               "Photometric Interpretation");
  // An empty container is decoded already.
  ImageDataRow nothing;
  EXPECT_TRUE(DataTransformerDecoderFlat(1, 1).DecodeFrames(nothing.ImagePixel));
}

TEST(DecoderTest, FailedFrameLeavesTheContainerLayoutAlone)
{
  SourceImage image(Kind("grey8"), 4, 3, SourceRows::PaddedDown);
  FrameContainerDataType& frames = image.row.ImagePixel.Frames;
  FillFrame(frames, 1, Kind("grey8"), image.truth, SourceRows::PaddedDown);
  // Frame 1's buffer is too short for its rows.
  PointerDataType keep(*frames.GetFrame(1)->GetPlane(0));
  frames.GetFrame(1)->SetPlane(keep.GetData(), 3, 0, false);
  const uint8_t* before = frames.GetFrame(0)->GetPlane(0)->GetData();
  EXPECT_FALSE(DataTransformerDecoderFlat(1, 0).DecodeFrames(image.row.ImagePixel));
  EXPECT_EQ(frames.LineStep.GetValue(), 8);
  // Frame 0 was decoded into a new packed buffer.
  EXPECT_NE(frames.GetFrame(0)->GetPlane(0)->GetData(), before);
  EXPECT_EQ(frames.GetFrame(0)->GetPlane(0)->GetSize(), 12u);
}

TEST(JpegEncoderTest, SignedSamplesAreStoredWithTheirOffset)
{
  SourceImage image(Kind("grey12in16"), 8, 8);
  FrameContainerDataType& frames = image.row.ImagePixel.Frames;
  frames.Signed = true;
  uint8_t* samples = frames.GetFrame(0)->GetPlane(0)->GetData();
  for (uint32_t i = 0; i < 64; ++i) {
    const uint16_t value = 0x0800;
    std::memcpy(samples + 2 * i, &value, 2);
  }
  DataTransformerEncoderJpeg encoder(
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14);
  PointerDataType stored;
  ASSERT_TRUE(encoder.EncodeFrame(image.Frame(), stored));
  ImageDataRow target;
  LoadStream(target, Kind("grey12in16"), 8, 8, stored, true);
  ASSERT_TRUE(DataTransformerDecoderJpeg(1, 0).DecodeFrames(target.ImagePixel));
  // Decoding does not undo the offset: -2048 + 2048 reads 0.
  EXPECT_EQ(DecodedSample(target.ImagePixel.Frames, 0, 3, 3, 0), 0u);
}

TEST(JpegEncoderTest, SamplesOfFewerThanEightBitsKeepTheirValues)
{
  // Six stored bits in bytes: the codec's 8-bit rows take them unshifted.
  ImageKind six = Kind("grey8");
  six.bitsStored = 6;
  SourceImage image(six, 6, 4);
  uint8_t* samples = image.row.ImagePixel.Frames.GetFrame(0)->GetPlane(0)->GetData();
  for (uint32_t i = 0; i < 24; ++i)
    samples[i] = static_cast<uint8_t>(i * 2 + 5);
  DataTransformerEncoderJpeg encoder(TransferSyntax::JPEGLosslessNonHierarchical_Process14);
  PointerDataType stored;
  ASSERT_TRUE(encoder.EncodeFrame(image.Frame(), stored));
  ImageDataRow target;
  LoadStream(target, six, 6, 4, stored, true);
  ASSERT_TRUE(DataTransformerDecoderJpeg(1, 0).DecodeFrames(target.ImagePixel));
  for (uint32_t i = 0; i < 24; ++i)
    EXPECT_EQ(DecodedSample(target.ImagePixel.Frames, 0, i / 6, i % 6, 0), i * 2 + 5);
}

TEST(JpegEncoderTest, StoredBitsBelowTheCodecPrecisionRoundTrip)
{
  struct Depth
  {
    uint32_t bitsStored;
    int32_t code;
    uint32_t tolerance;
  } depths[] = {{10, TransferSyntax::JPEGLosslessNonHierarchical_Process14, 0},
                {10, TransferSyntax::JPEGExtended_Process2_4, 96},
                {14, TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, 0},
                {14, TransferSyntax::JPEGExtended_Process2_4, 0}};
  for (const Depth& d : depths) {
    SCOPED_TRACE(std::to_string(d.bitsStored) + " bits, code " + std::to_string(d.code));
    ImageKind kind = Kind("grey16");
    kind.bitsStored = d.bitsStored;
    SourceImage image(kind, 9, 6);
    DataTransformerEncoderJpeg encoder(d.code);
    PointerDataType stored;
    ASSERT_TRUE(encoder.EncodeFrame(image.Frame(), stored));
    ImageDataRow target;
    LoadStream(target, kind, 9, 6, stored, true);
    ASSERT_TRUE(DataTransformerDecoderJpeg(1, 0).DecodeFrames(target.ImagePixel));
    uint32_t worst = 0;
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t c = 0; c < 9; ++c) {
        const uint32_t want = image.truth.At(r, c, 0);
        const uint32_t got = DecodedSample(target.ImagePixel.Frames, 0, r, c, 0);
        worst = std::max(worst, want > got ? want - got : got - want);
      }
    EXPECT_LE(worst, d.tolerance);
  }
}

// The syntax a file must name follows the process of the stream written, which the depth
// chooses: every code at 8, 12 and 16 stored bits (and 10 and 14, which take the 12- and 16-bit
// codecs), the label the encoder promises, the label of the stream it wrote, and the writer's
// answer for a row of that depth.
TEST(JpegEncoderTest, StreamsAreNamedByTheProcessTheDepthTakes)
{
  constexpr int32_t kBaseline = TransferSyntax::JPEGBaseline_Process1;
  constexpr int32_t kExtended = TransferSyntax::JPEGExtended_Process2_4;
  constexpr int32_t kLossless = TransferSyntax::JPEGLosslessNonHierarchical_Process14;
  constexpr int32_t kFirstOrder =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  struct Case
  {
    const char* kind;
    uint32_t bitsStored;
    int32_t code;
    int32_t label;  // what a file holding the stream names
    int32_t stream; // the stream's own process
  } cases[] = {
      {"grey8", 8, kBaseline, kBaseline, kBaseline},
      {"rgb8interleaved", 8, kBaseline, kBaseline, kBaseline},
      {"grey8", 8, kExtended, kExtended, kBaseline},
      {"grey8", 8, kLossless, kLossless, kFirstOrder},
      {"grey8", 8, kFirstOrder, kFirstOrder, kFirstOrder},
      {"grey12in16", 12, kBaseline, kExtended, kExtended},
      {"grey12in16", 10, kBaseline, kExtended, kExtended},
      {"grey12in16", 12, kExtended, kExtended, kExtended},
      {"grey12in16", 12, kLossless, kLossless, kFirstOrder},
      {"grey12in16", 12, kFirstOrder, kFirstOrder, kFirstOrder},
      {"grey16", 16, kBaseline, kFirstOrder, kFirstOrder},
      {"grey16", 14, kBaseline, kFirstOrder, kFirstOrder},
      {"grey16", 16, kExtended, kFirstOrder, kFirstOrder},
      {"grey16", 16, kLossless, kLossless, kFirstOrder},
      {"grey16", 16, kFirstOrder, kFirstOrder, kFirstOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.bitsStored) + " bits, code " +
                 std::to_string(c.code));
    ImageKind kind = Kind(c.kind);
    kind.bitsStored = c.bitsStored;
    SourceImage image(kind, 19, 11);
    std::unique_ptr<DataTransformerEncoder> encoder =
        CreateDataTransformerEncoder(&image.row, c.code);
    ASSERT_NE(encoder, nullptr);
    const auto& jpeg = dynamic_cast<const DataTransformerEncoderJpeg&>(*encoder);
    EXPECT_EQ(jpeg.StreamTransferSyntax(c.bitsStored), c.label);
    EXPECT_EQ(WrittenTransferSyntax(encoder.get(), &image.row, c.code), c.label);
    PointerDataType stored;
    ASSERT_TRUE(encoder->EncodeFrame(image.Frame(), stored));
    EXPECT_EQ(JpegStreamTransferSyntax(stored.GetData(), stored.GetSize()), c.stream);
    EXPECT_TRUE(TransferSyntaxHoldsJpegStream(c.label, c.stream));
  }
  // Other encoders, and rows without frames, keep the code asked for.
  SourceImage grey(Kind("grey12in16"), 4, 4);
  DataTransformerEncoderFlat flat(true);
  EXPECT_EQ(WrittenTransferSyntax(&flat, &grey.row, TransferSyntax::ExplicitVRLittleEndian),
            TransferSyntax::ExplicitVRLittleEndian);
  DataTransformerEncoderJpeg baseline(kBaseline);
  ImageDataRow empty;
  EXPECT_EQ(WrittenTransferSyntax(&baseline, &empty, kBaseline), kBaseline);
  // A label never holds a stream of a process it does not name.
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kBaseline, kExtended));
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kBaseline, kFirstOrder));
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kExtended, kFirstOrder));
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kFirstOrder, kLossless));
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kLossless, kBaseline));
  EXPECT_FALSE(TransferSyntaxHoldsJpegStream(kBaseline, TransferSyntax::Unknown));
}

// A lossless stream whose scan uses another predictor is named by the general lossless syntax;
// streams without a frame or scan header by none.
TEST(JpegEncoderTest, StreamSyntaxReadsTheFrameAndTheScan)
{
  SourceImage image(Kind("grey16"), 8, 8);
  DataTransformerEncoderJpeg encoder(TransferSyntax::JPEGLosslessNonHierarchical_Process14);
  PointerDataType stored;
  ASSERT_TRUE(encoder.EncodeFrame(image.Frame(), stored));
  std::vector<uint8_t> bytes(stored.GetData(), stored.GetData() + stored.GetSize());
  size_t scan = 0;
  for (size_t i = 2; i + 1 < bytes.size() && scan == 0; ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
      scan = i;
  ASSERT_NE(scan, 0u);
  const size_t selection = scan + 5 + 2 * bytes[scan + 4];
  ASSERT_EQ(bytes[selection], 1);
  EXPECT_EQ(JpegStreamTransferSyntax(bytes.data(), bytes.size()),
            TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14);
  bytes[selection] = 6;
  EXPECT_EQ(JpegStreamTransferSyntax(bytes.data(), bytes.size()),
            TransferSyntax::JPEGLosslessNonHierarchical_Process14);
  EXPECT_EQ(JpegStreamTransferSyntax(bytes.data(), scan), TransferSyntax::Unknown);
  EXPECT_EQ(JpegStreamTransferSyntax(bytes.data(), 2), TransferSyntax::Unknown);
  EXPECT_EQ(JpegStreamTransferSyntax(nullptr, 0), TransferSyntax::Unknown);
}

// Encodes a 16 x 12 image of the kind with the encoder.
PointerDataType Encoded(DataTransformerEncoder& encoder, const ImageKind& kind)
{
  SourceImage image(kind, 16, 12);
  PointerDataType stored;
  EXPECT_TRUE(encoder.EncodeFrame(image.Frame(), stored));
  return stored;
}

TEST(CompressedDecoderTest, StreamThatDisagreesWithItsContainerIsRefused)
{
  DataTransformerEncoderJpeg jpeg(TransferSyntax::JPEGLosslessNonHierarchical_Process14);
  DataTransformerEncoderJpeg2000 jpeg2000(TransferSyntax::JPEG2000ImageCompressionLosslessOnly);
  DataTransformerEncoderTiff tiff(TransferSyntax::Tiff);
  struct Decoders
  {
    DataTransformerEncoder* encoder;
    std::unique_ptr<DataTransformerDecoder> decoder;
  } cases[] = {{&jpeg, std::make_unique<DataTransformerDecoderJpeg>(1, 1)},
               {&jpeg2000, std::make_unique<DataTransformerDecoderJpeg2000>(1, 1)},
               {&tiff, std::make_unique<DataTransformerDecoderTiff>(1, 1)}};
  for (auto& c : cases) {
    for (const char* streamKind : {"grey8", "rgb8interleaved"}) {
      const PointerDataType stored = Encoded(*c.encoder, Kind(streamKind));
      ASSERT_FALSE(stored.IsNull());
      // Container smaller than the stream, of other channels, or of narrower samples.
      struct Claim
      {
        const char* kind;
        uint32_t width;
        uint32_t height;
      } claims[] = {{streamKind, 4, 3},
                    {streamKind, 16, 2},
                    {std::string(streamKind) == "grey8" ? "rgb8interleaved" : "grey8", 16, 12}};
      for (const Claim& claim : claims) {
        SCOPED_TRACE(std::string(streamKind) + " as " + claim.kind + " " +
                     std::to_string(claim.width) + "x" + std::to_string(claim.height));
        ImageDataRow target;
        LoadStream(target, Kind(claim.kind), claim.width, claim.height, stored, true);
        EXPECT_FALSE(c.decoder->DecodeFrames(target.ImagePixel));
        EXPECT_TRUE(target.ImagePixel.Frames.GetFrame(0)->GetPlane(0)->GetData() ==
                    stored.GetData());
      }
      // The stream as it is decodes.
      ImageDataRow target;
      LoadStream(target, Kind(streamKind), 16, 12, stored, true);
      EXPECT_TRUE(c.decoder->DecodeFrames(target.ImagePixel)) << streamKind;
    }
  }
  // A 16-bit stream in a container of 8-bit samples.
  const PointerDataType wide = Encoded(jpeg2000, Kind("grey16"));
  ImageDataRow narrow;
  ImageKind bytes = Kind("grey16");
  bytes.bitsAllocated = 8;
  LoadStream(narrow, bytes, 16, 12, wide, true);
  EXPECT_FALSE(DataTransformerDecoderJpeg2000(1, 0).DecodeFrames(narrow.ImagePixel));
}

TEST(CompressedDecoderTest, TruncatedStreamFailsWithoutOutput)
{
  DataTransformerEncoderJpeg jpeg(TransferSyntax::JPEGExtended_Process2_4);
  const PointerDataType stored = Encoded(jpeg, Kind("grey8"));
  PointerDataType half;
  half.AssignBytes(stored.GetBytes().substr(0, stored.GetSize() / 2));
  ImageDataRow target;
  LoadStream(target, Kind("grey8"), 16, 12, half, true);
  const FrameContainerDataType::Frame* frame = target.ImagePixel.Frames.GetFrame(0);
  PointerDataType out;
  DataTransformerDecoderJpeg decoder(1, 0);
  // The data ends before the last row: no frame, however many rows came before.
  EXPECT_FALSE(decoder.DecodeFrame(frame, out, 16));
  EXPECT_TRUE(out.IsNull());
}

// A frame header (and container) of 2048 x 2048 over the scan of a 16 x 12 image: the stream
// cannot code that many blocks or samples, so the frame is refused as truncated before a block
// is allocated for it, in each process.
TEST(CompressedDecoderTest, FrameLargerThanItsStreamCanHoldIsRefusedAsTruncated)
{
  for (const TransferSyntax::Enum syntax :
       {TransferSyntax::JPEGBaseline_Process1, TransferSyntax::JPEGExtended_Process2_4,
        TransferSyntax::JPEGLosslessNonHierarchical_Process14}) {
    SCOPED_TRACE(syntax);
    DataTransformerEncoderJpeg jpeg(syntax);
    const PointerDataType stored = Encoded(jpeg, Kind("grey8"));
    ASSERT_FALSE(stored.IsNull());
    std::string bytes = stored.GetBytes();
    size_t frameHeader = 2; // past the segments before the frame header (SOF0, SOF1 or SOF3)
    while (frameHeader + 9 < bytes.size() &&
           !(static_cast<uint8_t>(bytes[frameHeader + 1]) >= 0xC0 &&
             static_cast<uint8_t>(bytes[frameHeader + 1]) <= 0xC3))
      frameHeader += 2 + ((static_cast<uint8_t>(bytes[frameHeader + 2]) << 8) |
                          static_cast<uint8_t>(bytes[frameHeader + 3]));
    ASSERT_LT(frameHeader + 9, bytes.size());
    bytes[frameHeader + 5] = bytes[frameHeader + 7] = 0x08; // 2048 rows and columns
    bytes[frameHeader + 6] = bytes[frameHeader + 8] = 0x00;
    PointerDataType lying;
    lying.AssignBytes(bytes);
    ImageDataRow target;
    LoadStream(target, Kind("grey8"), 2048, 2048, lying, true);
    DataTransformerDecoderJpeg decoder(1, 0);
    EXPECT_FALSE(decoder.DecodeFrames(target.ImagePixel));
    EXPECT_EQ(decoder.GetRefusal().Code(), velor::core::StatusCode::Truncated)
        << decoder.GetRefusal().Text();
    EXPECT_TRUE(target.ImagePixel.Frames.GetFrame(0)->GetPlane(0)->GetData() == lying.GetData());
  }
}
} // namespace
