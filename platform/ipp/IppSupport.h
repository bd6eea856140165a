#pragma once

// Shared helpers of the image-primitive library: row addressing, argument checks and the
// processor features that choose a vector path.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/ipp/Ipp.h"

namespace ipp {

template <class T>
inline T* Row(T* plane, int32_t step, int32_t row)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) +
                              static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(row));
}

// Null pointers, empty sizes and non-positive steps are refused before anything is written.
inline IppStatus CheckSize(IppiSize size)
{
  return (size.width <= 0 || size.height <= 0) ? ippStsSizeErr : ippStsNoErr;
}

inline IppStatus CheckStep(int32_t step)
{
  return step <= 0 ? ippStsStepErr : ippStsNoErr;
}

template <class... P>
inline bool AnyNull(const P*... p)
{
  return ((p == nullptr) || ...);
}

// First failing check of a plane operation: null, size, then steps.
template <class... P>
inline IppStatus CheckPlanes(IppiSize size, std::initializer_list<int32_t> steps, const P*... p)
{
  if (AnyNull(p...)) {
    return ippStsNullPtrErr;
  }
  if (IppStatus s = CheckSize(size); s != ippStsNoErr) {
    return s;
  }
  for (int32_t step : steps) {
    if (step <= 0) {
      return ippStsStepErr;
    }
  }
  return ippStsNoErr;
}

// True when the AVX2 paths may run; chosen once per process (ippStaticInit or first use).
bool UseAvx2();

// Scales an exact integer by 2^-scale with rounding to nearest, ties to even; a negative scale
// multiplies. The caller saturates.
inline int64_t ScaleRound(int64_t v, int32_t scale)
{
  if (scale <= 0) {
    if (scale < -32) {
      scale = -32;
    }
    return v * (int64_t(1) << -scale);
  }
  if (scale > 62) {
    return 0;
  }
  const int64_t half = int64_t(1) << (scale - 1);
  const int64_t mask = (int64_t(1) << scale) - 1;
  int64_t q = v >> scale; // floor
  const int64_t r = v & mask;
  if (r > half || (r == half && (q & 1) != 0)) {
    ++q;
  }
  return q;
}

template <class T>
inline T SaturateTo(int64_t v)
{
  constexpr int64_t lo = std::is_signed_v<T> ? -(int64_t(1) << (sizeof(T) * 8 - 1)) : 0;
  constexpr int64_t hi = std::is_signed_v<T> ? (int64_t(1) << (sizeof(T) * 8 - 1)) - 1
                                             : (int64_t(1) << (sizeof(T) * 8)) - 1;
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace ipp
