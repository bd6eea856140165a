/*
 * Feeds the 8-bit JPEG codec from frames of up to 16 allocated bits. The base's BeginInput fills
 * source_ with interleaved rows, and GetRow then copies one row, flips signed samples and shifts
 * them down to 8 bits.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg8.h"

#include "foundations/imaging/CopierTemplate.h"

#include <algorithm>
#include <vector>

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
template <class S>
bool ShiftTo8(const uint8_t* source, uint8_t* destination, uint32_t samples, int32_t shift)
{
  CopierShifterTemplate<S, uint8_t> shifter(shift);
  // The whole row is one line to the copier: 300 samples of 16 bits step 600 bytes in the source
  // and 300 in the destination.
  return shifter.CopyRows(reinterpret_cast<const S*>(source), destination, samples, 1,
                          static_cast<int32_t>(samples * sizeof(S)), static_cast<int32_t>(samples));
}
} // namespace

DataTransformerEncoderJpeg8::DataTransformerEncoderJpeg8(const FrameContainerDataType::Frame* frame)
    : DataTransformerEncoderJpegTemplate<VXEncoderJpeg8>(frame)
{
  // The codec must be told the depth GetRow delivers, not the frame's; layout_ keeps the real
  // depth for the shift.
  bits_ = 8;
  containerBits_ = 8;
}

bool DataTransformerEncoderJpeg8::GetRow(int row, uint8_t* buffer, int bytes)
{
  const uint64_t rowBytes = layout_.PixelRowBytes();
  const uint64_t samples = uint64_t{layout_.width} * layout_.samples;
  if (buffer == nullptr || bytes < 0 || static_cast<uint64_t>(bytes) > rowBytes ||
      static_cast<uint64_t>(bytes) < samples || row < 0 ||
      static_cast<uint32_t>(row) >= layout_.height || source_.GetData() == nullptr)
    return false;
  // A copy, because the sign flip works in place and source_ must keep its samples.
  std::vector<uint8_t> line(source_.GetData() + rowBytes * static_cast<uint32_t>(row),
                            source_.GetData() + rowBytes * (static_cast<uint32_t>(row) + 1));
  // Flipped before the shift, while the sign bit is at its stored place: a 12-bit 0 becomes 0x800,
  // and shifted by 4 it is 128.
  if (layout_.isSigned &&
      !velor::dataadapters::FlipSampleSigns(line.data(), static_cast<uint32_t>(rowBytes),
                                            layout_.bitsAllocated, layout_.bitsStored))
    return false;
  // Samples of fewer than 8 stored bits keep their value: no negative shift.
  const int32_t shift = std::max(0, static_cast<int32_t>(layout_.bitsStored) - 8);
  if (layout_.bitsAllocated <= 8)
    return ShiftTo8<uint8_t>(line.data(), buffer, static_cast<uint32_t>(samples), shift);
  if (layout_.bitsAllocated <= 16)
    return ShiftTo8<uint16_t>(line.data(), buffer, static_cast<uint32_t>(samples), shift);
  return false;
}
} // namespace VemraDental::DataModule::DataTransformerModule
