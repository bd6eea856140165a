/*
 * Brings samples to their stored bits in place. The container overload walks the planes and passes
 * each buffer to the raw one, which picks the sample width. Templates then fix width and
 * signedness, so the inner loops test for neither. The bit counts are checked once at the raw
 * entry, and the helpers rely on that.
 */
#include "foundations/adapterbase/transformers/StoredBits.h"

#include <cstring>

namespace velor::dataadapters {
namespace {

template <typename Sample, bool Signed>
Sample Kept(Sample sample, uint32_t mask, uint32_t sign)
{
  uint32_t value = sample & mask;
  // For 12 signed bits, mask is 0xFFF and sign 0x800: 0x0FFF becomes 0x7FF, then minus 0x800 wraps
  // to 0xFFFFFFFF, stored as 0xFFFF, which is -1.
  if constexpr (Signed)
    value = (value ^ sign) - sign; // two's complement of the sample's width after the cast
  return static_cast<Sample>(value);
}

// A first pass only reads (the usual frame holds its stored bits already); the samples are
// rewritten when one of them does not.
template <typename Sample, bool Signed>
void KeepBits(uint8_t* bytes, uint64_t count, uint32_t bitsStored)
{
  // Both shifts are defined because the entry check lets only 1 to 15 stored bits through.
  const uint32_t mask = (1u << bitsStored) - 1;
  const uint32_t sign = 1u << (bitsStored - 1);
  Sample differs = 0;
  for (uint64_t i = 0; i < count; ++i) {
    Sample sample;
    // Copied as bytes because the buffer need not be aligned for a 16-bit sample.
    std::memcpy(&sample, bytes + i * sizeof(Sample), sizeof(Sample));
    differs |= static_cast<Sample>(sample ^ Kept<Sample, Signed>(sample, mask, sign));
  }
  if (differs == 0)
    return;
  for (uint64_t i = 0; i < count; ++i) {
    Sample sample;
    std::memcpy(&sample, bytes + i * sizeof(Sample), sizeof(Sample));
    sample = Kept<Sample, Signed>(sample, mask, sign);
    std::memcpy(bytes + i * sizeof(Sample), &sample, sizeof(Sample));
  }
}

template <typename Sample>
void KeepBits(uint8_t* bytes, uint64_t count, uint32_t bitsStored, bool isSigned)
{
  if (isSigned)
    KeepBits<Sample, true>(bytes, count, bitsStored);
  else
    KeepBits<Sample, false>(bytes, count, bitsStored);
}

} // namespace

void KeepStoredBits(uint8_t* data, uint64_t size, uint32_t bitsAllocated, uint32_t bitsStored,
                    bool isSigned)
{
  if (data == nullptr || bitsStored == 0 || bitsStored >= bitsAllocated)
    return;
  if (bitsAllocated == 8)
    KeepBits<uint8_t>(data, size, bitsStored, isSigned);
  else if (bitsAllocated == 16)
    KeepBits<uint16_t>(data, size / 2, bitsStored, isSigned);
}

void KeepStoredBits(const VemraDental::DataModule::FrameContainerDataType& frames)
{
  // Compressed bytes are a coded stream that masking would destroy; a null flag counts as
  // uncompressed.
  const bool compressed = !frames.Compressed.IsNull() && frames.Compressed.GetValue();
  if (compressed || frames.BitsAllocated.IsNull() || frames.BitsStored.IsNull())
    return;
  const bool isSigned = !frames.Signed.IsNull() && frames.Signed.GetValue();
  for (const auto& [number, frame] : frames.GetFrames())
    for (const auto& [key, plane] : frame->GetPlanes())
      KeepStoredBits(plane->GetData(), plane->GetSize(), frames.BitsAllocated.GetValue(),
                     frames.BitsStored.GetValue(), isSigned);
}

} // namespace velor::dataadapters
