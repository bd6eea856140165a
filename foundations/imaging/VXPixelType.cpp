/*
 * Derives the storage size and value range of a sample from its significant bits and signedness,
 * and brings values into that range. Clamp takes both limits from the range methods, and
 * ShiftAndClamp goes through ShiftSample first, so the treatment of negative values is settled in
 * one place. The bit counters are free functions and need no pixel type.
 */
#include "foundations/imaging/VXPixelType.h"

#include <cmath>
#include <cstdlib>

using namespace velor::imaging;

uint32_t VXPixelType::GetContainerBits() const
{
  // Whole bytes, raised to a power of two: 17 bits give 3 bytes, then 4, so 32.
  uint32_t bytes = (bits_ + 7) / 8;
  while ((bytes & (bytes - 1)) != 0) {
    ++bytes;
  }
  return bytes * 8;
}

int32_t VXPixelType::GetMinValue() const
{
  if (unsigned_ || bits_ == 0) {
    return 0;
  }
  // All ones shifted left by bits - 1, done on unsigned to stay defined.
  return static_cast<int32_t>(~uint32_t{0} << ((bits_ - 1) & 31));
}

int32_t VXPixelType::GetMaxValue(bool limit31) const
{
  if (!unsigned_) {
    if (bits_ == 0) {
      return 0;
    }
    return static_cast<int32_t>((uint32_t{1} << ((bits_ - 1) & 31)) - 1);
  }
  // A shift by 32 would be undefined, so full-width samples are handled below.
  if (bits_ < 32) {
    return static_cast<int32_t>((uint32_t{1} << bits_) - 1);
  }
  return limit31 ? 0x7fffffff : static_cast<int32_t>(0xffffffffu);
}

int32_t VXPixelType::Clamp(int32_t value) const
{
  // Unlimited, an unsigned 32-bit maximum would be -1 and pull non-negative values down to it.
  const int32_t maximum = GetMaxValue(true);
  if (value > maximum) {
    return maximum;
  }
  const int32_t minimum = GetMinValue();
  if (value < minimum) {
    return minimum;
  }
  return value;
}

int32_t VXPixelType::ShiftAndClamp(int32_t value, int32_t shift) const
{
  return Clamp(ShiftSample(value, shift));
}

bool VXPixelType::IsCompatible(const VXPixelType& other) const
{
  return unsigned_ == other.unsigned_ && channels_ <= other.channels_ && bits_ == other.bits_;
}

namespace velor::imaging {

int32_t ShiftSample(int32_t value, int32_t shift)
{
  if (shift > 0) {
    const int32_t count = shift > 31 ? 31 : shift;
    if (value < 0) {
      // Shift the magnitude so the result truncates toward zero; done unsigned so that the
      // most negative value stays defined.
      const uint32_t magnitude = 0u - static_cast<uint32_t>(value);
      // -7 shifted by 1 gives -(7 >> 1) = -3, where a plain arithmetic shift gives -4.
      return static_cast<int32_t>(0u - (magnitude >> count));
    }
    return value >> count;
  }
  if (shift < 0) {
    const int32_t count = -shift > 31 ? 31 : -shift;
    return static_cast<int32_t>(static_cast<uint32_t>(value) << count);
  }
  return value;
}

uint32_t BitsNeeded(int32_t value)
{
  const uint32_t plusOne = static_cast<uint32_t>(value) + 1u;
  return static_cast<uint32_t>(std::ceil(std::log(static_cast<double>(plusOne)) / std::log(2.0)));
}

uint32_t BitsNeededSigned(int32_t value)
{
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  return BitsNeeded(static_cast<int32_t>(magnitude));
}

} // namespace velor::imaging
