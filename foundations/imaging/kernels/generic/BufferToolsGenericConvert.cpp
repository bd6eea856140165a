// Sample type conversions: widening, saturating narrowing, signed/unsigned flips and float
// conversions rounded to nearest (ties to even) and saturated.

#include <cmath>
#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

// Nearest integer with ties to even, whatever the floating-point rounding mode; then clamped to
// [lo, hi]. The comparisons come before any conversion to an integer, so infinities and huge
// values saturate without undefined behaviour; not-a-number gives nanValue.
template <class D>
inline D RoundSaturate(float value, double lo, double hi, D nanValue)
{
  // NaN must leave here: it compares false with both bounds, so it would otherwise reach the
  // integer cast, which is undefined for it.
  if (std::isnan(value)) {
    return nanValue;
  }
  const double v = value;
  // Minus infinity and values at or below the lower bound end here, before a cast that could not
  // hold them.
  if (v <= lo) {
    return static_cast<D>(lo);
  }
  if (v >= hi) {
    return static_cast<D>(hi);
  }
  // floor is exact in every rounding mode. A tie moves up only from an odd floor: 2.5 has floor 2
  // and stays 2, 3.5 has floor 3 and becomes 4, and -2.5 has floor -3 and becomes -2.
  double whole = std::floor(v);
  const double fraction = v - whole; // exact: v is a float well inside double's range
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  }
  if (whole > hi) {
    whole = hi;
  }
  return static_cast<D>(whole);
}

} // namespace

// Values are kept, not stretched to the 16-bit range: 200 stays 200. Strides count bytes, which is
// why Dct8x8Fwd8u passes 16 for rows of eight 16-bit samples.
bool BufferToolsGeneric::Convert8u16u(const uint8_t* src, uint16_t* dst, const int32_t& w,
                                      const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](uint8_t v) { return static_cast<uint16_t>(v); });
}

// Clips instead of dropping the high byte: 300 gives 255, where a bare cast would give 44.
bool BufferToolsGeneric::Convert16u8u(const uint16_t* src, uint8_t* dst, const int32_t& w,
                                      const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](uint16_t v) { return static_cast<uint8_t>(v < 256 ? v : 255); });
}

// Flipping the top bit equals subtracting 128, so order is preserved: 0 becomes -128, 128 becomes
// 0 and 255 becomes 127.
bool BufferToolsGeneric::Convert8u8s(const uint8_t* src, int8_t* dst, const int32_t& w,
                                     const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](uint8_t v) { return static_cast<int8_t>(v ^ 0x80u); });
}

// Undoes Convert8u8s exactly, since the same bit is flipped back.
bool BufferToolsGeneric::Convert8s8u(const int8_t* src, uint8_t* dst, const int32_t& w,
                                     const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds, [](int8_t v) {
    // The inner cast keeps the flip on the sample's own 8 bits instead of a sign-extended int:
    // -128 is 0x80 and gives 0.
    return static_cast<uint8_t>(static_cast<uint8_t>(v) ^ 0x80u);
  });
}

// The 16-bit flip subtracts 32768: 0 becomes -32768 and 40000 becomes 7232.
bool BufferToolsGeneric::Convert16u16s(const uint16_t* src, int16_t* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](uint16_t v) { return static_cast<int16_t>(v ^ 0x8000u); });
}

// Inverse of Convert16u16s: -1 is 0xFFFF and becomes 0x7FFF, or 32767.
bool BufferToolsGeneric::Convert16s16u(const int16_t* src, uint16_t* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds, [](int16_t v) {
    return static_cast<uint16_t>(static_cast<uint16_t>(v) ^ 0x8000u);
  });
}

// No scaling to 0..1 takes place: 255 becomes 255.0.
bool BufferToolsGeneric::Convert8u32f(const uint8_t* src, float* dst, const int32_t& w,
                                      const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds, [](uint8_t v) { return static_cast<float>(v); });
}

// Exact for every input, as a float's 24-bit significand holds any 16-bit value.
bool BufferToolsGeneric::Convert16u32f(const uint16_t* src, float* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](uint16_t v) { return static_cast<float>(v); });
}

bool BufferToolsGeneric::Convert16s32f(const int16_t* src, float* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds, [](int16_t v) { return static_cast<float>(v); });
}

// NaN becomes 0, -3.2 becomes 0 and 300 becomes 255; the tie 126.5 goes to the even 126.
bool BufferToolsGeneric::Convert32f8u(const float* src, uint8_t* dst, const int32_t& w,
                                      const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](float v) { return RoundSaturate<uint8_t>(v, 0.0, 255.0, 0); });
}

// The tie 65534.5 stays at the even 65534, while anything from 65535 up saturates.
bool BufferToolsGeneric::Convert32f16u(const float* src, uint16_t* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds,
                           [](float v) { return RoundSaturate<uint16_t>(v, 0.0, 65535.0, 0); });
}

bool BufferToolsGeneric::Convert32f16s(const float* src, int16_t* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return kernels::MapPlane(src, dst, w, h, ss, ds, [](float v) {
    // NaN maps to the lowest sample, -32768, not to 0 as in the unsigned forms.
    return RoundSaturate<int16_t>(v, -32768.0, 32767.0, -32768);
  });
}
