// The decoders over a container and a stored frame that both come from outside: the first six
// bytes describe the container and the decoder, the rest is the frame's one buffer.
//   0: decoder (flat, JPEG, JPEG 2000, TIFF, flat big endian)   1: sample layout (6 kinds)
//   2: width - 1   3: height - 1   4: interleave setting   5: row alignment (1, 4, -4, 2)
#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderTiff.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataTransformerModule;

namespace {
// One container description; the line step, the plane count and the photometric label set below
// all follow from these four values.
struct Layout
{
  uint32_t samples;
  uint32_t bitsAllocated;
  uint32_t bitsStored;
  int32_t interlacing;
};
// Allocated bits are whole bytes in each row, so the line step division below is exact.
constexpr Layout kLayouts[] = {{1, 8, 8, 1}, {1, 16, 12, 1}, {1, 16, 16, 1},
                               {3, 8, 8, 0}, {3, 8, 8, 1},   {3, 8, 8, 2}};
constexpr int32_t kAlignments[] = {1, 4, -4, 2};

// Values 0 and 4 both give the flat decoder, and the caller's Compressed flag has to follow the
// same split.
std::unique_ptr<DataTransformerDecoder> MakeDecoder(uint8_t which, int32_t alignment,
                                                    int32_t interleave)
{
  switch (which % 5) {
  case 1:
    return std::make_unique<DataTransformerDecoderJpeg>(alignment, interleave);
  case 2:
    return std::make_unique<DataTransformerDecoderJpeg2000>(alignment, interleave);
  case 3:
    return std::make_unique<DataTransformerDecoderTiff>(alignment, interleave);
  default: // 0 and 4: native samples
    return std::make_unique<DataTransformerDecoderFlat>(alignment, interleave);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Exactly six bytes still go through, as a frame whose planes have size 0.
  if (size < 6)
    return 0;
  const Layout& layout = kLayouts[data[1] % 6];
  // The modulo keeps each side within 1 to 64: byte 63 gives 64, byte 64 gives 1 again.
  const uint32_t width = data[2] % 64 + 1;
  const uint32_t height = data[3] % 64 + 1;
  ImageDataRow row;
  ImagePixelDataType& group = row.ImagePixel;
  group.PhotometricInterpretation =
      layout.samples == 3 ? PhotometricInterpretation::RGB : PhotometricInterpretation::MONOCHROME2;
  FrameContainerDataType& frames = group.Frames;
  frames.Width = width;
  frames.Height = height;
  frames.BitsAllocated = layout.bitsAllocated;
  frames.BitsStored = layout.bitsStored;
  frames.SamplesPerPixel = layout.samples;
  frames.Interlacing = static_cast<Interlacing::Enum>(layout.interlacing);
  // Bytes in one packed row: at width 5, three 8-bit samples take 15 interleaved but 5 in planes.
  frames.LineStep = static_cast<int>(width * layout.bitsAllocated / 8 *
                                     (layout.interlacing == 0 ? 1 : layout.samples));
  frames.Compressed = data[0] % 5 != 0 && data[0] % 5 != 4;
  const size_t bytes = size - 6;
  FrameContainerDataType::Frame* frame = frames.AddFrame(0);
  const uint32_t planes = layout.interlacing == 0 ? layout.samples : 1;
  // Planes split the payload evenly and drop the remainder: 10 bytes over 3 planes give 3 each.
  // Height plays no part, so a plane may be shorter or longer than its rows need.
  const size_t share = bytes / planes;
  for (uint32_t k = 0; k < planes; ++k) {
    // The additional byte keeps the allocation non-empty when the share is 0; the size passed on
    // leaves it out.
    auto* copy = new uint8_t[share + 1]();
    if (share != 0)
      std::memcpy(copy, data + 6 + k * share, share);
    // Passing true hands the buffer to the frame, so nothing here deletes it.
    frame->SetPlane(copy, static_cast<uint32_t>(share), k, true);
  }
  auto decoder = MakeDecoder(data[0], kAlignments[data[5] % 4], data[4] % 3);
  // The result is ignored because refusing the input is as valid an outcome as decoding it.
  decoder->DecodeFrames(group);
  return 0;
}
