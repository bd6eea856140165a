#pragma once

#include <cstdint>

// Sample description of a planar buffer: planes (channels), significant bits per sample and
// whether samples are unsigned. A sample lives in a container of 8, 16 or 32 bits.
class VXPixelType
{
public:
  VXPixelType() = default;
  VXPixelType(uint32_t channels, uint32_t bits, bool isUnsigned)
      : channels_(channels), bits_(bits), unsigned_(isUnsigned)
  {
  }

  uint32_t GetChannels() const { return channels_; }
  void SetChannels(uint32_t channels) { channels_ = channels; }
  uint32_t GetBits() const { return bits_; }
  void SetBits(uint32_t bits) { bits_ = bits; }
  bool IsUnsigned() const { return unsigned_; }
  void SetUnsigned(bool isUnsigned) { unsigned_ = isUnsigned; }

  // Storage bits of one sample: 8 for 1-8 bits, 16 for 9-16, 32 for 17-32, 0 for 0.
  uint32_t GetContainerBits() const;
  int32_t GetMinValue() const;
  // limit31: report 2^31 - 1 instead of 2^32 - 1 (-1 as int) for unsigned 32-bit samples.
  int32_t GetMaxValue(bool limit31) const;
  int32_t Clamp(int32_t value) const;
  int32_t ShiftAndClamp(int32_t value, int32_t shift) const;
  // Same signedness and bits, and no more planes than other.
  bool IsCompatible(const VXPixelType& other) const;

protected:
  uint32_t channels_ = 0;
  uint32_t bits_ = 0;
  bool unsigned_ = true;
};

namespace velor::imaging {

// Positive shift: right, truncating toward zero; negative: left; 0: unchanged.
int32_t ShiftSample(int32_t value, int32_t shift);
// Bits needed to hold value as an unsigned number.
uint32_t BitsNeeded(int32_t value);
// BitsNeeded of the absolute value.
uint32_t BitsNeededSigned(int32_t value);

} // namespace velor::imaging
