#pragma once

// Small helpers shared by the portable kernel bodies: row addressing by byte strides, the
// stride check, saturation and the per-type fall-backs onto the instance's copy and fill.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "foundations/imaging/BufferTools.h"

namespace velor::imaging::kernels {

// Row `row` of a plane whose rows are `stride` bytes apart.
template <class T>
inline T* RowAt(T* plane, int32_t stride, int32_t row)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) +
                              static_cast<ptrdiff_t>(stride) * static_cast<ptrdiff_t>(row));
}

// A stride shorter than a row (or negative) would make rows overlap or run backwards through
// memory the caller never described; a single row needs no stride at all.
template <class T>
inline bool StrideFits(int32_t w, int32_t h, int32_t stride)
{
  return h <= 1 || w <= 0 ||
         static_cast<int64_t>(stride) >= static_cast<int64_t>(w) * static_cast<int64_t>(sizeof(T));
}

// StrideFits for every plane of one sample type and size.
template <class T, class... Strides>
inline bool StridesFit(int32_t w, int32_t h, Strides... strides)
{
  return (StrideFits<T>(w, h, strides) && ...);
}

template <class T>
inline T Saturate(int64_t v)
{
  constexpr int64_t lo = std::numeric_limits<T>::min();
  constexpr int64_t hi = std::numeric_limits<T>::max();
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

// dst = f(src) sample by sample over a plane; false for null planes or short strides. Source and
// destination may be the same plane.
template <class S, class D, class F>
bool MapPlane(const S* src, D* dst, int32_t w, int32_t h, int32_t ss, int32_t ds, F f)
{
  if (src == nullptr || dst == nullptr || !StrideFits<S>(w, h, ss) || !StrideFits<D>(w, h, ds)) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    const S* s = RowAt(src, ss, y);
    D* d = RowAt(dst, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      d[x] = f(s[x]);
    }
  }
  return true;
}

// 32-bit two's-complement arithmetic without undefined behaviour on overflow: the sums the
// kernels keep in 32 bits wrap as the hardware does.
inline int32_t Wrap32(uint32_t v)
{
  return static_cast<int32_t>(v);
}

// The instance's whole-plane and frame operations by sample type. Signed samples are moved with
// the unsigned operation of the same width.
inline bool PlaneCopy(BufferTools& t, const uint8_t* s, uint8_t* d, int32_t w, int32_t h,
                      int32_t ss, int32_t ds)
{
  return t.Copy8u(s, d, w, h, ss, ds);
}
inline bool PlaneCopy(BufferTools& t, const uint16_t* s, uint16_t* d, int32_t w, int32_t h,
                      int32_t ss, int32_t ds)
{
  return t.Copy16u(s, d, w, h, ss, ds);
}
inline bool PlaneCopy(BufferTools& t, const int8_t* s, int8_t* d, int32_t w, int32_t h, int32_t ss,
                      int32_t ds)
{
  return t.Copy8u(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), w, h, ss, ds);
}
inline bool PlaneCopy(BufferTools& t, const int16_t* s, int16_t* d, int32_t w, int32_t h,
                      int32_t ss, int32_t ds)
{
  return t.Copy16u(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d), w, h, ss,
                   ds);
}

inline bool PlaneSet(BufferTools& t, uint8_t* d, int32_t w, int32_t h, uint8_t v, int32_t ds)
{
  return t.Set8u(d, w, h, v, ds);
}
inline bool PlaneSet(BufferTools& t, uint16_t* d, int32_t w, int32_t h, uint16_t v, int32_t ds)
{
  return t.Set16u(d, w, h, v, ds);
}

inline bool FrameCopy(BufferTools& t, const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t l,
                      int32_t r, int32_t tp, int32_t b, int32_t ss, int32_t ds)
{
  return t.CopyBorder8u(s, d, w, h, l, r, tp, b, ss, ds);
}
inline bool FrameCopy(BufferTools& t, const uint16_t* s, uint16_t* d, int32_t w, int32_t h,
                      int32_t l, int32_t r, int32_t tp, int32_t b, int32_t ss, int32_t ds)
{
  return t.CopyBorder16u(s, d, w, h, l, r, tp, b, ss, ds);
}
inline bool FrameCopy(BufferTools& t, const int8_t* s, int8_t* d, int32_t w, int32_t h, int32_t l,
                      int32_t r, int32_t tp, int32_t b, int32_t ss, int32_t ds)
{
  return t.CopyBorder8u(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), w, h, l,
                        r, tp, b, ss, ds);
}
inline bool FrameCopy(BufferTools& t, const int16_t* s, int16_t* d, int32_t w, int32_t h, int32_t l,
                      int32_t r, int32_t tp, int32_t b, int32_t ss, int32_t ds)
{
  return t.CopyBorder16u(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d), w, h,
                         l, r, tp, b, ss, ds);
}

inline bool FrameSet(BufferTools& t, uint8_t* d, int32_t w, int32_t h, int32_t l, int32_t r,
                     int32_t tp, int32_t b, uint8_t v, int32_t ds)
{
  return t.SetBorder8u(d, w, h, l, r, tp, b, v, ds);
}
inline bool FrameSet(BufferTools& t, uint16_t* d, int32_t w, int32_t h, int32_t l, int32_t r,
                     int32_t tp, int32_t b, uint16_t v, int32_t ds)
{
  return t.SetBorder16u(d, w, h, l, r, tp, b, v, ds);
}

// The blends' argument rules, the same for every kind: null planes and short strides refuse,
// equal planes or a zero weight keep `b`, a missing weight plane keeps the `b` operand (plane or
// constant). Otherwise `body` blends and gives the result.
template <class T, class... Strides>
bool BlendStridesFit(int32_t w, int32_t h, const uint8_t* weight, int32_t ws, Strides... strides)
{
  return StridesFit<T>(w, h, strides...) && (weight == nullptr || StrideFits<uint8_t>(w, h, ws));
}

template <class T, class Body>
bool BlendPlanesRules(BufferTools& tools, const T* a, const T* b, const uint8_t* weight, T* dst,
                      int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ws, int32_t ds,
                      Body body)
{
  if (a == nullptr || b == nullptr || dst == nullptr ||
      !BlendStridesFit<T>(w, h, weight, ws, as, bs, ds)) {
    return false;
  }
  if (a == b || weight == nullptr) {
    return PlaneCopy(tools, b, dst, w, h, bs, ds);
  }
  return body();
}

template <class T, class Body>
bool BlendConstOverPlaneRules(BufferTools& tools, const T* b, const uint8_t* weight, T* dst,
                              int32_t w, int32_t h, int32_t bs, int32_t ws, int32_t ds, Body body)
{
  if (b == nullptr || dst == nullptr || !BlendStridesFit<T>(w, h, weight, ws, bs, ds)) {
    return false;
  }
  if (weight == nullptr) {
    return PlaneCopy(tools, b, dst, w, h, bs, ds);
  }
  return body();
}

template <class T, class Body>
bool BlendPlaneOverConstRules(BufferTools& tools, const T* a, T b, const uint8_t* weight, T* dst,
                              int32_t w, int32_t h, int32_t as, int32_t ws, int32_t ds, Body body)
{
  if (a == nullptr || dst == nullptr || !BlendStridesFit<T>(w, h, weight, ws, as, ds)) {
    return false;
  }
  if (weight == nullptr) {
    return PlaneSet(tools, dst, w, h, b, ds);
  }
  return body();
}

template <class T, class Body>
bool BlendConstWeightRules(BufferTools& tools, const T* a, const T* b, uint8_t weight, T* dst,
                           int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds, Body body)
{
  if (a == nullptr || b == nullptr || dst == nullptr || !StridesFit<T>(w, h, as, bs, ds)) {
    return false;
  }
  if (a == b || weight == 0) {
    return PlaneCopy(tools, b, dst, w, h, bs, ds);
  }
  return body();
}

} // namespace velor::imaging::kernels
