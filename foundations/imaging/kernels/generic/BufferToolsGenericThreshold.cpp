// Thresholds: samples below low become one value, samples above high another; with the bounds
// as values this is a clamp.

#include <cfloat>
#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;

// A float that is not a number fails both comparisons and stays as it is.
template <class T>
inline T Apply(T s, T low, T high, T lowValue, T highValue)
{
  // Both bounds belong to the kept range: with low 10 and high 20, a 9 becomes lowValue, 10 and 20
  // stay, and 21 becomes highValue.
  if (s < low) {
    return lowValue;
  }
  if (s > high) {
    return highValue;
  }
  return s;
}

// Each sample is read before the same position is written, so src and dst may be one plane with
// one stride. The callers have checked pointers, strides and bounds by now; nothing is checked
// again here.
template <class T>
void ThresholdRows(const T* src, T* dst, int32_t w, int32_t h, T low, T high, T lowValue,
                   T highValue, int32_t ss, int32_t ds)
{
  for (int32_t y = 0; y < h; ++y) {
    const T* s = RowAt(src, ss, y);
    T* d = RowAt(dst, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      d[x] = Apply(s[x], low, high, lowValue, highValue);
    }
  }
}

// Integer forms: only the low 8 or 16 bits of the bounds and values count.
template <class T>
bool ThresholdInteger(BufferTools& tools, const T* src, T* dst, int32_t w, int32_t h, int32_t low,
                      int32_t high, int32_t lowValue, int32_t highValue, int32_t ss, int32_t ds,
                      bool inPlace)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  // The cast keeps the low bits, so for 8-bit samples a bound of 256 turns into 0 and -1 into 255.
  const T lo = static_cast<T>(low);
  const T hi = static_cast<T>(high);
  // The order test runs on the truncated bounds: low 10 with high 256 compares 10 with 0 and is
  // refused for 8-bit samples.
  if (hi < lo || w <= 0 || h <= 0) {
    return false;
  }
  if (!StrideFits<T>(w, h, ss) || !StrideFits<T>(w, h, ds)) {
    return false;
  }
  // With the full range of T no sample can lie outside, so the replacement values are irrelevant
  // and a copy gives the result. ~T{0} is computed as int -1; the cast back makes it 255 or 65535.
  // In place there is nothing left to do.
  if (lo == 0 && hi == static_cast<T>(~T{0})) {
    return inPlace ? true : kernels::PlaneCopy(tools, src, dst, w, h, ss, ds);
  }
  // The replacement values are cut to T as well: 300 is written as 44 in an 8-bit plane.
  ThresholdRows(src, dst, w, h, lo, hi, static_cast<T>(lowValue), static_cast<T>(highValue), ss,
                ds);
  return true;
}

// Float counterpart of ThresholdInteger. It needs no tools parameter, because its full-range copy
// goes straight to CopyPlane32f.
bool ThresholdFloat(const float* src, float* dst, int32_t w, int32_t h, float low, float high,
                    float lowValue, float highValue, int32_t ss, int32_t ds, bool inPlace)
{
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  // Written as a negated <= so that a NaN bound is refused too; high < low would let it through.
  if (!(low <= high) || w < 1 || h < 1) {
    return false;
  }
  if (!StrideFits<float>(w, h, ss) || !StrideFits<float>(w, h, ds)) {
    return false;
  }
  // No finite sample lies beyond these two bounds, so the rows need no comparison.
  if (low == -FLT_MAX && high == FLT_MAX) {
    return inPlace ? true : CopyPlane32f(src, dst, w, h, ss, ds);
  }
  ThresholdRows(src, dst, w, h, low, high, lowValue, highValue, ss, ds);
  return true;
}

} // namespace

// Passing *this lets the full-range case use the instance's own Copy8u through PlaneCopy.
bool BufferToolsGeneric::Threshold8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                     const int32_t& h, int32_t low, int32_t high, int32_t lowValue,
                                     int32_t highValue, const int32_t& ss, const int32_t& ds)
{
  return ThresholdInteger(*this, src, dst, w, h, low, high, lowValue, highValue, ss, ds, false);
}

bool BufferToolsGeneric::Threshold16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                      const int32_t& h, int32_t low, int32_t high, int32_t lowValue,
                                      int32_t highValue, const int32_t& ss, const int32_t& ds)
{
  return ThresholdInteger(*this, src, dst, w, h, low, high, lowValue, highValue, ss, ds, false);
}

bool BufferToolsGeneric::Threshold32f(const float* src, float* dst, const int32_t& w,
                                      const int32_t& h, float low, float high, float lowValue,
                                      float highValue, const int32_t& ss, const int32_t& ds)
{
  return ThresholdFloat(src, dst, w, h, low, high, lowValue, highValue, ss, ds, false);
}

// Source and destination are the same pointer and stride; the final true makes a full-range call
// succeed without touching the plane.
bool BufferToolsGeneric::ThresholdInPlace8u(uint8_t* srcDst, const int32_t& w, const int32_t& h,
                                            int32_t low, int32_t high, int32_t lowValue,
                                            int32_t highValue, const int32_t& stride)
{
  return ThresholdInteger(*this, srcDst, srcDst, w, h, low, high, lowValue, highValue, stride,
                          stride, true);
}

bool BufferToolsGeneric::ThresholdInPlace16u(uint16_t* srcDst, const int32_t& w, const int32_t& h,
                                             int32_t low, int32_t high, int32_t lowValue,
                                             int32_t highValue, const int32_t& stride)
{
  return ThresholdInteger(*this, srcDst, srcDst, w, h, low, high, lowValue, highValue, stride,
                          stride, true);
}

bool BufferToolsGeneric::ThresholdInPlace32f(float* srcDst, const int32_t& w, const int32_t& h,
                                             float low, float high, float lowValue, float highValue,
                                             const int32_t& stride)
{
  return ThresholdFloat(srcDst, srcDst, w, h, low, high, lowValue, highValue, stride, stride, true);
}
