// The IPP kind: fill, copy and frames, resampling, thresholds, sample conversions, two-plane
// minimum and maximum, rotation and mirror, arithmetic and look-up.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPSupport.h"

using ippkind::Ippi;
using ippkind::Ipps;
using ippkind::Offset;
using ippkind::Ok;
using ippkind::Size;

namespace {

// The frame clamp: margins limited to the plane; true when the frame covers it.
bool ClampFrame(int32_t w, int32_t h, int32_t& l, int32_t& r, int32_t& t, int32_t& b)
{
  l = std::clamp(l, 0, std::max(w, 0));
  r = std::clamp(r, 0, std::max(w, 0));
  t = std::clamp(t, 0, std::max(h, 0));
  b = std::clamp(b, 0, std::max(h, 0));
  return t + b >= h || l + r >= w;
}

} // namespace

bool BufferToolsIPP::Set8u(uint8_t* dst, const int32_t& w, const int32_t& h, const uint8_t& value,
                           const int32_t& stride)
{
  API_IPPI* i = Ippi();
  return i != nullptr && dst != nullptr && Ok(i->ippiSet_8u_C1R(value, dst, stride, Size(w, h)));
}

bool BufferToolsIPP::Set16u(uint16_t* dst, const int32_t& w, const int32_t& h,
                            const uint16_t& value, const int32_t& stride)
{
  API_IPPI* i = Ippi();
  return i != nullptr && dst != nullptr && Ok(i->ippiSet_16u_C1R(value, dst, stride, Size(w, h)));
}

bool BufferToolsIPP::Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                            const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  return src == dst || Ok(i->ippiCopy_8u_C1R(src, ss, dst, ds, Size(w, h)));
}

bool BufferToolsIPP::Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                             const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  return src == dst || Ok(i->ippiCopy_16u_C1R(src, ss, dst, ds, Size(w, h)));
}

// Top rows, bottom rows, left strip, right strip, each only when its margin is not 0.
bool BufferToolsIPP::CopyBorder8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& left, const int32_t& right,
                                  const int32_t& top, const int32_t& bottom, const int32_t& ss,
                                  const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  if (src == dst) {
    return true;
  }
  int32_t l = left;
  int32_t r = right;
  int32_t t = top;
  int32_t b = bottom;
  if (ClampFrame(w, h, l, r, t, b)) {
    return Copy8u(src, dst, w, h, ss, ds);
  }
  const int32_t inner = h - t - b;
  bool ok = true;
  if (ok && t != 0) {
    ok = Ok(i->ippiCopy_8u_C1R(src, ss, dst, ds, Size(w, t)));
  }
  if (ok && b != 0) {
    ok = Ok(i->ippiCopy_8u_C1R(Offset(src, ss, h - b, 0), ss, Offset(dst, ds, h - b, 0), ds,
                               Size(w, b)));
  }
  if (ok && l != 0) {
    ok = Ok(
        i->ippiCopy_8u_C1R(Offset(src, ss, t, 0), ss, Offset(dst, ds, t, 0), ds, Size(l, inner)));
  }
  if (ok && r != 0) {
    ok = Ok(i->ippiCopy_8u_C1R(Offset(src, ss, t, w - r), ss, Offset(dst, ds, t, w - r), ds,
                               Size(r, inner)));
  }
  return ok;
}

bool BufferToolsIPP::CopyBorder16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& left, const int32_t& right,
                                   const int32_t& top, const int32_t& bottom, const int32_t& ss,
                                   const int32_t& ds)
{
  return CopyBorder8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), w * 2,
                      h, left * 2, right * 2, top, bottom, ss, ds);
}

namespace {

template <class T, class SetFn, class WholeFn>
bool FrameFill(T* dst, int32_t w, int32_t h, int32_t l, int32_t r, int32_t t, int32_t b, T value,
               int32_t stride, SetFn set, WholeFn whole)
{
  if (dst == nullptr) {
    return false;
  }
  if (ClampFrame(w, h, l, r, t, b)) {
    return whole();
  }
  const int32_t inner = h - t - b;
  bool ok = true;
  if (ok && t != 0) {
    ok = Ok(set(value, dst, stride, Size(w, t)));
  }
  if (ok && b != 0) {
    ok = Ok(set(value, Offset(dst, stride, h - b, 0), stride, Size(w, b)));
  }
  if (ok && l != 0) {
    ok = Ok(set(value, Offset(dst, stride, t, 0), stride, Size(l, inner)));
  }
  if (ok && r != 0) {
    ok = Ok(set(value, Offset(dst, stride, t, w - r), stride, Size(r, inner)));
  }
  return ok;
}

} // namespace

bool BufferToolsIPP::SetBorder8u(uint8_t* dst, const int32_t& w, const int32_t& h,
                                 const int32_t& left, const int32_t& right, const int32_t& top,
                                 const int32_t& bottom, const uint8_t& value, const int32_t& stride)
{
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  return FrameFill(dst, w, h, left, right, top, bottom, value, stride, i->ippiSet_8u_C1R,
                   [&] { return Set8u(dst, w, h, value, stride); });
}

bool BufferToolsIPP::SetBorder16u(uint16_t* dst, const int32_t& w, const int32_t& h,
                                  const int32_t& left, const int32_t& right, const int32_t& top,
                                  const int32_t& bottom, const uint16_t& value,
                                  const int32_t& stride)
{
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  return FrameFill(dst, w, h, left, right, top, bottom, value, stride, i->ippiSet_16u_C1R,
                   [&] { return Set16u(dst, w, h, value, stride); });
}

// Resampling by the library into a work buffer of its asking, then clamped to [low, high].
namespace {

template <class T, class Fn>
bool ResizeCall(const T* src, T* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh,
                int32_t interpolation, int32_t ss, int32_t ds, Fn resize)
{
  API_IPPI* i = Ippi();
  API_IPPS* s = Ipps();
  if (i == nullptr || s == nullptr || src == nullptr || dst == nullptr ||
      static_cast<const void*>(src) == static_cast<const void*>(dst)) {
    return false;
  }
  static const int32_t kModes[3] = {IPPI_INTER_CUBIC, IPPI_INTER_LINEAR, IPPI_INTER_NN};
  if (interpolation < 0 || interpolation > 2) {
    return false;
  }
  const int32_t mode = kModes[interpolation];
  const double xFactor = static_cast<double>(dw) / static_cast<double>(sw);
  const double yFactor = static_cast<double>(dh) / static_cast<double>(sh);
  const IppiRect srcRoi{0, 0, sw, sh};
  const IppiRect dstRoi{0, 0, dw, dh};
  int32_t size = 0;
  if (!Ok(i->ippiResizeGetBufSize(srcRoi, dstRoi, 1, mode, &size))) {
    return false;
  }
  std::unique_ptr<Ipp8u, void (*)(void*)> buffer(s->ippsMalloc_8u(size), s->ippsFree);
  if (!buffer) {
    return false;
  }
  return Ok(resize(src, Size(sw, sh), ss, srcRoi, dst, ds, dstRoi, xFactor, yFactor, 0.0, 0.0, mode,
                   buffer.get()));
}

} // namespace

bool BufferToolsIPP::Resize8u(const uint8_t* src, uint8_t* dst, const int32_t& sw,
                              const int32_t& sh, const int32_t& dw, const int32_t& dh,
                              const int32_t& interpolation, const int32_t& ss, const int32_t& ds,
                              const uint8_t& low, const uint8_t& high)
{
  API_IPPI* i = Ippi();
  if (i == nullptr ||
      !ResizeCall(src, dst, sw, sh, dw, dh, interpolation, ss, ds, i->ippiResizeSqrPixel_8u_C1R)) {
    return false;
  }
  return ThresholdInPlace8u(dst, dw, dh, low, high, low, high, ds);
}

bool BufferToolsIPP::Resize16u(const uint16_t* src, uint16_t* dst, const int32_t& sw,
                               const int32_t& sh, const int32_t& dw, const int32_t& dh,
                               const int32_t& interpolation, const int32_t& ss, const int32_t& ds,
                               const uint16_t& low, const uint16_t& high)
{
  API_IPPI* i = Ippi();
  if (i == nullptr ||
      !ResizeCall(src, dst, sw, sh, dw, dh, interpolation, ss, ds, i->ippiResizeSqrPixel_16u_C1R)) {
    return false;
  }
  return ThresholdInPlace16u(dst, dw, dh, low, high, low, high, ds);
}

// Thresholds.
// Integer thresholds: the full range keeps every sample; in place when the planes coincide.
#define VX_IPP_THRESHOLD(suffix, T, maxValue)                                                      \
  bool BufferToolsIPP::Threshold##suffix(const T* src, T* dst, const int32_t& w, const int32_t& h, \
                                         int32_t low, int32_t high, int32_t lowValue,              \
                                         int32_t highValue, const int32_t& ss, const int32_t& ds)  \
  {                                                                                                \
    if (src == dst && ss == ds) {                                                                  \
      return ThresholdInPlace##suffix(dst, w, h, low, high, lowValue, highValue, ds);              \
    }                                                                                              \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr) {                                                                            \
      return false;                                                                                \
    }                                                                                              \
    if (low == 0 && high == (maxValue)) {                                                          \
      return Ok(i->ippiCopy_##suffix##_C1R(src, ss, dst, ds, Size(w, h)));                         \
    }                                                                                              \
    return Ok(i->ippiThreshold_LTValGTVal_##suffix##_C1R(src, ss, dst, ds, Size(w, h), T(low),     \
                                                         T(lowValue), T(high), T(highValue)));     \
  }                                                                                                \
  bool BufferToolsIPP::ThresholdInPlace##suffix(T* srcDst, const int32_t& w, const int32_t& h,     \
                                                int32_t low, int32_t high, int32_t lowValue,       \
                                                int32_t highValue, const int32_t& stride)          \
  {                                                                                                \
    if (low == 0 && high == (maxValue)) {                                                          \
      return srcDst != nullptr;                                                                    \
    }                                                                                              \
    API_IPPI* i = Ippi();                                                                          \
    return i != nullptr &&                                                                         \
           Ok(i->ippiThreshold_LTValGTVal_##suffix##_C1IR(srcDst, stride, Size(w, h), T(low),      \
                                                          T(lowValue), T(high), T(highValue)));    \
  }
VX_IPP_THRESHOLD(8u, Ipp8u, 255)
VX_IPP_THRESHOLD(16u, Ipp16u, 65535)
#undef VX_IPP_THRESHOLD

bool BufferToolsIPP::Threshold32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                                  float low, float high, float lowValue, float highValue,
                                  const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  if (src == dst) {
    return Ok(
        i->ippiThreshold_LTValGTVal_32f_C1IR(dst, ss, Size(w, h), low, lowValue, high, highValue));
  }
  return Ok(i->ippiThreshold_LTValGTVal_32f_C1R(src, ss, dst, ds, Size(w, h), low, lowValue, high,
                                                highValue));
}

bool BufferToolsIPP::ThresholdInPlace32f(float* srcDst, const int32_t& w, const int32_t& h,
                                         float low, float high, float lowValue, float highValue,
                                         const int32_t& stride)
{
  API_IPPI* i = Ippi();
  return i != nullptr && Ok(i->ippiThreshold_LTValGTVal_32f_C1IR(srcDst, stride, Size(w, h), low,
                                                                 lowValue, high, highValue));
}

// Sample type conversions.
#define VX_IPP_CONVERT(name, S, D, call)                                                           \
  bool BufferToolsIPP::name(const S* src, D* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t& ss, const int32_t& ds)                                  \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr) {                                        \
      return false;                                                                                \
    }                                                                                              \
    return Ok(call);                                                                               \
  }
VX_IPP_CONVERT(Convert8u16u, uint8_t, uint16_t,
               i->ippiConvert_8u16u_C1R(src, ss, dst, ds, Size(w, h)))
VX_IPP_CONVERT(Convert16u8u, uint16_t, uint8_t,
               i->ippiConvert_16u8u_C1R(src, ss, dst, ds, Size(w, h)))
VX_IPP_CONVERT(Convert8u8s, uint8_t, int8_t,
               i->ippiXorC_8u_C1R(src, ss, 128, reinterpret_cast<uint8_t*>(dst), ds, Size(w, h)))
VX_IPP_CONVERT(Convert8s8u, int8_t, uint8_t,
               i->ippiXorC_8u_C1R(reinterpret_cast<const uint8_t*>(src), ss, 128, dst, ds,
                                  Size(w, h)))
VX_IPP_CONVERT(Convert16u16s, uint16_t, int16_t,
               i->ippiXorC_16u_C1R(src, ss, 32768, reinterpret_cast<uint16_t*>(dst), ds,
                                   Size(w, h)))
VX_IPP_CONVERT(Convert16s16u, int16_t, uint16_t,
               i->ippiXorC_16u_C1R(reinterpret_cast<const uint16_t*>(src), ss, 32768, dst, ds,
                                   Size(w, h)))
VX_IPP_CONVERT(Convert8u32f, uint8_t, float, i->ippiConvert_8u32f_C1R(src, ss, dst, ds, Size(w, h)))
VX_IPP_CONVERT(Convert16u32f, uint16_t, float,
               i->ippiConvert_16u32f_C1R(src, ss, dst, ds, Size(w, h)))
VX_IPP_CONVERT(Convert16s32f, int16_t, float,
               i->ippiConvert_16s32f_C1R(src, ss, dst, ds, Size(w, h)))
VX_IPP_CONVERT(Convert32f8u, float, uint8_t,
               i->ippiConvert_32f8u_C1R(src, ss, dst, ds, Size(w, h), ippRndNear))
VX_IPP_CONVERT(Convert32f16u, float, uint16_t,
               i->ippiConvert_32f16u_C1R(src, ss, dst, ds, Size(w, h), ippRndNear))
VX_IPP_CONVERT(Convert32f16s, float, int16_t,
               i->ippiConvert_32f16s_C1R(src, ss, dst, ds, Size(w, h), ippRndNear))
#undef VX_IPP_CONVERT

// Two-plane minimum and maximum: the library only when the result replaces an input.
#define VX_IPP_EVERY(name, T, fn)                                                                  \
  bool BufferToolsIPP::name(const T* a, const T* b, T* dst, const int32_t& w, const int32_t& h,    \
                            const int32_t& as, const int32_t& bs, const int32_t& ds)               \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {                          \
      return false;                                                                                \
    }                                                                                              \
    if (dst == a && ds == as) {                                                                    \
      return Ok(i->fn(b, bs, dst, ds, Size(w, h)));                                                \
    }                                                                                              \
    if (dst == b && ds == bs) {                                                                    \
      return Ok(i->fn(a, as, dst, ds, Size(w, h)));                                                \
    }                                                                                              \
    return BufferToolsGeneric::name(a, b, dst, w, h, as, bs, ds);                                  \
  }
VX_IPP_EVERY(Max2Buffers8u, uint8_t, ippiMaxEvery_8u_C1IR)
VX_IPP_EVERY(Max2Buffers16u, uint16_t, ippiMaxEvery_16u_C1IR)
VX_IPP_EVERY(Min2Buffers8u, uint8_t, ippiMinEvery_8u_C1IR)
VX_IPP_EVERY(Min2Buffers16u, uint16_t, ippiMinEvery_16u_C1IR)
#undef VX_IPP_EVERY

// Quarter turns: the rotation about the centre, moved so that its bounding box starts at the
// origin.
#define VX_IPP_ROTATE(name, T, copyFn, mirrorFn, mirrorInPlaceFn, rotateFn)                        \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t& turns, const int32_t& ss, const int32_t& ds)            \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr || turns < 0 || turns > 3) {              \
      return false;                                                                                \
    }                                                                                              \
    if (turns == 0) {                                                                              \
      return Ok(i->copyFn(src, ss, dst, ds, Size(w, h)));                                          \
    }                                                                                              \
    if (turns == 2) {                                                                              \
      return src == dst ? Ok(i->mirrorInPlaceFn(dst, ds, Size(w, h), ippAxsBoth))                  \
                        : Ok(i->mirrorFn(src, ss, dst, ds, Size(w, h), ippAxsBoth));               \
    }                                                                                              \
    if (src == dst) {                                                                              \
      return false;                                                                                \
    }                                                                                              \
    const double angle = turns == 1 ? 90.0 : 270.0;                                                \
    double xShift = 0.0;                                                                           \
    double yShift = 0.0;                                                                           \
    double bound[2][2];                                                                            \
    if (!Ok(i->ippiGetRotateShift(w >> 1, h >> 1, angle, &xShift, &yShift)) ||                     \
        !Ok(i->ippiGetRotateBound(IppiRect{0, 0, w, h}, bound, angle, xShift, yShift))) {          \
      return false;                                                                                \
    }                                                                                              \
    xShift -= bound[0][0];                                                                         \
    yShift -= bound[0][1];                                                                         \
    return Ok(i->rotateFn(src, Size(w, h), ss, IppiRect{0, 0, w, h}, dst, ds,                      \
                          IppiRect{0, 0, h, w}, angle, xShift, yShift, IPPI_INTER_NN));            \
  }
VX_IPP_ROTATE(Rotate8u, uint8_t, ippiCopy_8u_C1R, ippiMirror_8u_C1R, ippiMirror_8u_C1IR,
              ippiRotate_8u_C1R)
VX_IPP_ROTATE(Rotate16u, uint16_t, ippiCopy_16u_C1R, ippiMirror_16u_C1R, ippiMirror_16u_C1IR,
              ippiRotate_16u_C1R)
#undef VX_IPP_ROTATE

#define VX_IPP_MIRROR(name, T, copyFn, mirrorFn, mirrorInPlaceFn)                                  \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t& axis, const int32_t& ss, const int32_t& ds)             \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr) {                                        \
      return false;                                                                                \
    }                                                                                              \
    if (axis == 0) {                                                                               \
      return Ok(i->copyFn(src, ss, dst, ds, Size(w, h)));                                          \
    }                                                                                              \
    IppiAxis flip;                                                                                 \
    switch (axis) {                                                                                \
    case 1:                                                                                        \
      flip = ippAxsVertical;                                                                       \
      break;                                                                                       \
    case 2:                                                                                        \
      flip = ippAxsHorizontal;                                                                     \
      break;                                                                                       \
    case 3:                                                                                        \
      flip = ippAxsBoth;                                                                           \
      break;                                                                                       \
    default:                                                                                       \
      return false;                                                                                \
    }                                                                                              \
    return src == dst ? Ok(i->mirrorInPlaceFn(dst, ds, Size(w, h), flip))                          \
                      : Ok(i->mirrorFn(src, ss, dst, ds, Size(w, h), flip));                       \
  }
VX_IPP_MIRROR(Mirror8u, uint8_t, ippiCopy_8u_C1R, ippiMirror_8u_C1R, ippiMirror_8u_C1IR)
VX_IPP_MIRROR(Mirror16u, uint16_t, ippiCopy_16u_C1R, ippiMirror_16u_C1R, ippiMirror_16u_C1IR)
#undef VX_IPP_MIRROR

// Arithmetic.
bool BufferToolsIPP::Add32f(const float* a, const float* b, float* dst, const int32_t& w,
                            const int32_t& h, const int32_t& as, const int32_t& bs,
                            const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  if (dst == a) {
    return Ok(i->ippiAdd_32f_C1IR(b, bs, dst, ds, Size(w, h)));
  }
  if (dst == b) {
    return Ok(i->ippiAdd_32f_C1IR(a, as, dst, ds, Size(w, h)));
  }
  return Ok(i->ippiAdd_32f_C1R(a, as, b, bs, dst, ds, Size(w, h)));
}

#define VX_IPP_ADD_CONST(name, T, maxValue, copyFn, addFn, addInPlaceFn, subFn, subInPlaceFn)      \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& value, const int32_t& w,          \
                            const int32_t& h, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr) {                                        \
      return false;                                                                                \
    }                                                                                              \
    const T v = static_cast<T>(std::min<int64_t>(std::llabs(int64_t(value)), (maxValue)));         \
    const bool inPlace = src == dst;                                                               \
    if (value > 0) {                                                                               \
      return inPlace ? Ok(i->addInPlaceFn(v, dst, ds, Size(w, h), 0))                              \
                     : Ok(i->addFn(src, ss, v, dst, ds, Size(w, h), 0));                           \
    }                                                                                              \
    if (value < 0) {                                                                               \
      return inPlace ? Ok(i->subInPlaceFn(v, dst, ds, Size(w, h), 0))                              \
                     : Ok(i->subFn(src, ss, v, dst, ds, Size(w, h), 0));                           \
    }                                                                                              \
    return inPlace || Ok(i->copyFn(src, ss, dst, ds, Size(w, h)));                                 \
  }
VX_IPP_ADD_CONST(AddConst8u, uint8_t, 255, ippiCopy_8u_C1R, ippiAddC_8u_C1RSfs, ippiAddC_8u_C1IRSfs,
                 ippiSubC_8u_C1RSfs, ippiSubC_8u_C1IRSfs)
VX_IPP_ADD_CONST(AddConst16u, uint16_t, 65535, ippiCopy_16u_C1R, ippiAddC_16u_C1RSfs,
                 ippiAddC_16u_C1IRSfs, ippiSubC_16u_C1RSfs, ippiSubC_16u_C1IRSfs)
#undef VX_IPP_ADD_CONST

bool BufferToolsIPP::AddConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  if (src == dst) {
    return value == 0.0f || Ok(i->ippiAddC_32f_C1IR(value, dst, ds, Size(w, h)));
  }
  return value == 0.0f ? Ok(i->ippiCopy_32f_C1R(src, ss, dst, ds, Size(w, h)))
                       : Ok(i->ippiAddC_32f_C1R(src, ss, value, dst, ds, Size(w, h)));
}

#define VX_IPP_ABS_DIFF(name, T, setFn, diffFn)                                                    \
  bool BufferToolsIPP::name(const T* a, const T* b, T* dst, const int32_t& w, const int32_t& h,    \
                            const int32_t& as, const int32_t& bs, const int32_t& ds)               \
  {                                                                                                \
    API_IPPCV* c = ippkind::Ippcv();                                                               \
    API_IPPI* i = Ippi();                                                                          \
    if (c == nullptr || i == nullptr) {                                                            \
      return BufferToolsGeneric::name(a, b, dst, w, h, as, bs, ds);                                \
    }                                                                                              \
    if (a == nullptr || b == nullptr || dst == nullptr) {                                          \
      return false;                                                                                \
    }                                                                                              \
    if (a == b) {                                                                                  \
      return Ok(i->setFn(0, dst, ds, Size(w, h)));                                                 \
    }                                                                                              \
    return Ok(c->diffFn(a, as, b, bs, dst, ds, Size(w, h)));                                       \
  }
VX_IPP_ABS_DIFF(AbsDiff8u, uint8_t, ippiSet_8u_C1R, ippiAbsDiff_8u_C1R)
VX_IPP_ABS_DIFF(AbsDiff16u, uint16_t, ippiSet_16u_C1R, ippiAbsDiff_16u_C1R)
#undef VX_IPP_ABS_DIFF

#define VX_IPP_MUL_CONST(name, T, copyFn, mulFn, mulInPlaceFn)                                     \
  bool BufferToolsIPP::name(const T* src, T* dst, int32_t value, int32_t shift, const int32_t& w,  \
                            const int32_t& h, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr) {                                        \
      return false;                                                                                \
    }                                                                                              \
    const T c = static_cast<T>(value);                                                             \
    if (c == static_cast<T>(uint32_t(1) << (static_cast<uint32_t>(shift) & 31u))) {                \
      return src == dst || Ok(i->copyFn(src, ss, dst, ds, Size(w, h)));                            \
    }                                                                                              \
    return src == dst ? Ok(i->mulInPlaceFn(c, dst, ds, Size(w, h), shift))                         \
                      : Ok(i->mulFn(src, ss, c, dst, ds, Size(w, h), shift));                      \
  }
VX_IPP_MUL_CONST(MulConst8u, uint8_t, ippiCopy_8u_C1R, ippiMulC_8u_C1RSfs, ippiMulC_8u_C1IRSfs)
VX_IPP_MUL_CONST(MulConst16u, uint16_t, ippiCopy_16u_C1R, ippiMulC_16u_C1RSfs, ippiMulC_16u_C1IRSfs)
#undef VX_IPP_MUL_CONST

#define VX_IPP_MUL(name, T, mulFn, mulInPlaceFn)                                                   \
  bool BufferToolsIPP::name(const T* a, const T* b, T* dst, int32_t shift, const int32_t& w,       \
                            const int32_t& h, const int32_t& as, const int32_t& bs,                \
                            const int32_t& ds)                                                     \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {                          \
      return false;                                                                                \
    }                                                                                              \
    if (dst == b) {                                                                                \
      return Ok(i->mulInPlaceFn(a, as, dst, ds, Size(w, h), shift));                               \
    }                                                                                              \
    if (dst == a) {                                                                                \
      return Ok(i->mulInPlaceFn(b, bs, dst, ds, Size(w, h), shift));                               \
    }                                                                                              \
    return Ok(i->mulFn(a, as, b, bs, dst, ds, Size(w, h), shift));                                 \
  }
VX_IPP_MUL(Mul8u, uint8_t, ippiMul_8u_C1RSfs, ippiMul_8u_C1IRSfs)
VX_IPP_MUL(Mul16u, uint16_t, ippiMul_16u_C1RSfs, ippiMul_16u_C1IRSfs)
VX_IPP_MUL(Mul16s, int16_t, ippiMul_16s_C1RSfs, ippiMul_16s_C1IRSfs)
#undef VX_IPP_MUL

bool BufferToolsIPP::MulConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  if (value == 1.0f) {
    return src == dst || Ok(i->ippiCopy_32f_C1R(src, ss, dst, ds, Size(w, h)));
  }
  return src == dst ? Ok(i->ippiMulC_32f_C1IR(value, dst, ds, Size(w, h)))
                    : Ok(i->ippiMulC_32f_C1R(src, ss, value, dst, ds, Size(w, h)));
}

bool BufferToolsIPP::Mul32f(const float* a, const float* b, float* dst, const int32_t& w,
                            const int32_t& h, const int32_t& as, const int32_t& bs,
                            const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  if (dst == b) {
    return Ok(i->ippiMul_32f_C1IR(a, as, dst, ds, Size(w, h)));
  }
  if (dst == a) {
    return Ok(i->ippiMul_32f_C1IR(b, bs, dst, ds, Size(w, h)));
  }
  return Ok(i->ippiMul_32f_C1R(a, as, b, bs, dst, ds, Size(w, h)));
}

#define VX_IPP_XOR(name, T, copyFn, xorFn, xorInPlaceFn)                                           \
  bool BufferToolsIPP::name(const T* src, T* dst, const T& value, const int32_t& w,                \
                            const int32_t& h, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr) {                                        \
      return false;                                                                                \
    }                                                                                              \
    if (src == dst) {                                                                              \
      return value == 0 || Ok(i->xorInPlaceFn(value, dst, ds, Size(w, h)));                        \
    }                                                                                              \
    return value == 0 ? Ok(i->copyFn(src, ss, dst, ds, Size(w, h)))                                \
                      : Ok(i->xorFn(src, ss, value, dst, ds, Size(w, h)));                         \
  }
VX_IPP_XOR(XorConst8u, uint8_t, ippiCopy_8u_C1R, ippiXorC_8u_C1R, ippiXorC_8u_C1IR)
VX_IPP_XOR(XorConst16u, uint16_t, ippiCopy_16u_C1R, ippiXorC_16u_C1R, ippiXorC_16u_C1IR)
#undef VX_IPP_XOR

// Look-up. The palette form indexes by the sample's low bits, so it is used only when the table
// covers every sample value; a shorter table goes through the level form, which leaves samples
// beyond the table unchanged.
namespace {

template <class T, class ConvertFn, class LutFn, class LutInPlaceFn, class PaletteFn>
bool LookUp(const T* src, T* dst, const T* table, int32_t entries, int32_t w, int32_t h, int32_t ss,
            int32_t ds, ConvertFn convert, LutFn lut, LutInPlaceFn lutInPlace, PaletteFn palette)
{
  if (src == nullptr || dst == nullptr || table == nullptr) {
    return false;
  }
  constexpr uint32_t full = uint32_t(1) << (8 * sizeof(T));
  const uint32_t count = std::min(static_cast<uint32_t>(entries), full);
  if (count == 0) {
    return false;
  }
  if (src != dst && count == full) {
    return Ok(palette(src, ss, dst, ds, Size(w, h), table, static_cast<int32_t>(8 * sizeof(T))));
  }
  std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[count + 1]);
  if (!values) {
    return false;
  }
  const int32_t n = static_cast<int32_t>(count);
  if (!Ok(convert(table, n * static_cast<int32_t>(sizeof(T)), values.get(), 4 * n, Size(n, 1)))) {
    return false;
  }
  values[count] = values[count - 1];
  if (src == dst) {
    return Ok(lutInPlace(dst, ds, Size(w, h), values.get(), IppSharedLevels(), n + 1));
  }
  return Ok(lut(src, ss, dst, ds, Size(w, h), values.get(), IppSharedLevels(), n + 1));
}

} // namespace

bool BufferToolsIPP::Lut8u(const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t entries,
                           const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  return i != nullptr && LookUp(src, dst, table, entries, w, h, ss, ds, i->ippiConvert_8u32s_C1R,
                                i->ippiLUT_8u_C1R, i->ippiLUT_8u_C1IR, i->ippiLUTPalette_8u_C1R);
}

bool BufferToolsIPP::Lut16u(const uint16_t* src, uint16_t* dst, const uint16_t* table,
                            int32_t entries, const int32_t& w, const int32_t& h, const int32_t& ss,
                            const int32_t& ds)
{
  API_IPPI* i = Ippi();
  return i != nullptr && LookUp(src, dst, table, entries, w, h, ss, ds, i->ippiConvert_16u32s_C1R,
                                i->ippiLUT_16u_C1R, i->ippiLUT_16u_C1IR, i->ippiLUTPalette_16u_C1R);
}
