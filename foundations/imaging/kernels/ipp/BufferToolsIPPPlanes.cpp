// The IPP kind: fill, copy and frames, resampling, thresholds, sample conversions, two-plane
// minimum and maximum, rotation and mirror, arithmetic and look-up.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPSupport.h"

using namespace velor::imaging;

using ippkind::Ippi;
using ippkind::Ipps;
using ippkind::Offset;
using ippkind::Ok;
using ippkind::Size;

namespace {

// The frame clamp: margins limited to the plane; true when the frame covers it.
bool ClampFrame(int32_t w, int32_t h, int32_t& l, int32_t& r, int32_t& t, int32_t& b)
{
  // The upper limit passes through max(w, 0) because std::clamp needs its low bound not to exceed
  // its high one, so a negative size would otherwise be undefined behaviour. A negative margin
  // becomes 0 and an oversized one becomes the full width or height.
  l = std::clamp(l, 0, std::max(w, 0));
  r = std::clamp(r, 0, std::max(w, 0));
  t = std::clamp(t, 0, std::max(h, 0));
  b = std::clamp(b, 0, std::max(h, 0));
  // Margins that meet or overlap leave no interior. With w = 10 and h = 8, margins l = 3, r = 3, t
  // = 2, b = 2 give false and leave 4 inner rows, while l = 6, r = 4 give true. An empty plane
  // also gives true, so callers that go on to cut strips have a positive inner height.
  return t + b >= h || l + r >= w;
}

} // namespace

namespace {

// The library's entries of one sample type, as members of the bound domain, so that one body
// serves every type: (i->*IppPlane<T>::Copy)(...).
template <class T>
struct IppPlane;

// The primary template has no definition, so naming a sample type without a specialization fails
// at compile time. Each entry is a pointer to a member of the domain table, not a function
// address: it is resolved through the table pointer at the call, which must therefore be checked
// for null first.
template <>
struct IppPlane<Ipp8u>
{
  // Largest sample value. The threshold code uses it to recognise a full range, and AddConstPlane
  // uses it to cap the magnitude of the constant.
  static constexpr int32_t kMax = 255;
  static constexpr auto Set = &API_IPPI::ippiSet_8u_C1R;
  static constexpr auto Copy = &API_IPPI::ippiCopy_8u_C1R;
  static constexpr auto Threshold = &API_IPPI::ippiThreshold_LTValGTVal_8u_C1R;
  static constexpr auto ThresholdInPlace = &API_IPPI::ippiThreshold_LTValGTVal_8u_C1IR;
  static constexpr auto MaxEvery = &API_IPPI::ippiMaxEvery_8u_C1IR;
  static constexpr auto MinEvery = &API_IPPI::ippiMinEvery_8u_C1IR;
  static constexpr auto Mirror = &API_IPPI::ippiMirror_8u_C1R;
  static constexpr auto MirrorInPlace = &API_IPPI::ippiMirror_8u_C1IR;
  static constexpr auto Rotate = &API_IPPI::ippiRotate_8u_C1R;
  static constexpr auto AddC = &API_IPPI::ippiAddC_8u_C1RSfs;
  static constexpr auto AddCInPlace = &API_IPPI::ippiAddC_8u_C1IRSfs;
  static constexpr auto SubC = &API_IPPI::ippiSubC_8u_C1RSfs;
  static constexpr auto SubCInPlace = &API_IPPI::ippiSubC_8u_C1IRSfs;
  static constexpr auto MulC = &API_IPPI::ippiMulC_8u_C1RSfs;
  static constexpr auto MulCInPlace = &API_IPPI::ippiMulC_8u_C1IRSfs;
  static constexpr auto Mul = &API_IPPI::ippiMul_8u_C1RSfs;
  static constexpr auto MulInPlace = &API_IPPI::ippiMul_8u_C1IRSfs;
  static constexpr auto XorC = &API_IPPI::ippiXorC_8u_C1R;
  static constexpr auto XorCInPlace = &API_IPPI::ippiXorC_8u_C1IR;
  // This entry belongs to API_IPPCV, unlike the others here, so it has to be applied to the
  // pointer from Ippcv() and not to the one from Ippi().
  static constexpr auto AbsDiff = &API_IPPCV::ippiAbsDiff_8u_C1R;
};

// Member names match the 8-bit specialization exactly, because the shared template bodies refer to
// them by name. A new entry used by a body that serves both types has to be added to both.
template <>
struct IppPlane<Ipp16u>
{
  static constexpr int32_t kMax = 65535;
  static constexpr auto Set = &API_IPPI::ippiSet_16u_C1R;
  static constexpr auto Copy = &API_IPPI::ippiCopy_16u_C1R;
  static constexpr auto Threshold = &API_IPPI::ippiThreshold_LTValGTVal_16u_C1R;
  static constexpr auto ThresholdInPlace = &API_IPPI::ippiThreshold_LTValGTVal_16u_C1IR;
  static constexpr auto MaxEvery = &API_IPPI::ippiMaxEvery_16u_C1IR;
  static constexpr auto MinEvery = &API_IPPI::ippiMinEvery_16u_C1IR;
  static constexpr auto Mirror = &API_IPPI::ippiMirror_16u_C1R;
  static constexpr auto MirrorInPlace = &API_IPPI::ippiMirror_16u_C1IR;
  static constexpr auto Rotate = &API_IPPI::ippiRotate_16u_C1R;
  static constexpr auto AddC = &API_IPPI::ippiAddC_16u_C1RSfs;
  static constexpr auto AddCInPlace = &API_IPPI::ippiAddC_16u_C1IRSfs;
  static constexpr auto SubC = &API_IPPI::ippiSubC_16u_C1RSfs;
  static constexpr auto SubCInPlace = &API_IPPI::ippiSubC_16u_C1IRSfs;
  static constexpr auto MulC = &API_IPPI::ippiMulC_16u_C1RSfs;
  static constexpr auto MulCInPlace = &API_IPPI::ippiMulC_16u_C1IRSfs;
  static constexpr auto Mul = &API_IPPI::ippiMul_16u_C1RSfs;
  static constexpr auto MulInPlace = &API_IPPI::ippiMul_16u_C1IRSfs;
  static constexpr auto XorC = &API_IPPI::ippiXorC_16u_C1R;
  static constexpr auto XorCInPlace = &API_IPPI::ippiXorC_16u_C1IR;
  static constexpr auto AbsDiff = &API_IPPCV::ippiAbsDiff_16u_C1R;
};

// Signed samples carry the product entries alone, which is enough for MulPlanes. Instantiating
// another plane template with this type would not compile, as it has neither kMax nor the copy,
// mirror and constant entries.
template <>
struct IppPlane<Ipp16s>
{
  static constexpr auto Mul = &API_IPPI::ippiMul_16s_C1RSfs;
  static constexpr auto MulInPlace = &API_IPPI::ippiMul_16s_C1IRSfs;
};

} // namespace

// Fails without touching memory when the library is not bound or the plane is null. The size is
// not checked here; it goes to the library, whose status decides the result. The stride is in
// bytes, as it is for the library's planes in general.
bool BufferToolsIPP::Set8u(uint8_t* dst, const int32_t& w, const int32_t& h, const uint8_t& value,
                           const int32_t& stride)
{
  API_IPPI* i = Ippi();
  return i != nullptr && dst != nullptr && Ok(i->ippiSet_8u_C1R(value, dst, stride, Size(w, h)));
}

// The stride stays in bytes although the samples are two bytes wide: a row of 100 samples needs a
// stride of at least 200.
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
  // Equal pointers count as a finished copy and skip the library call, so neither the strides nor
  // the size are looked at in that case.
  return src == dst || Ok(i->ippiCopy_8u_C1R(src, ss, dst, ds, Size(w, h)));
}

bool BufferToolsIPP::Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                             const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  // As in the 8-bit copy, a plane copied onto itself succeeds at once. Width counts samples while
  // both strides count bytes.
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
  // The frame would be copied onto itself, so there is nothing to do. This comes after the null
  // checks, so two null planes still fail.
  if (src == dst) {
    return true;
  }
  // The margins arrive as const references, and ClampFrame modifies its arguments, so it works on
  // local copies.
  int32_t l = left;
  int32_t r = right;
  int32_t t = top;
  int32_t b = bottom;
  // A frame that covers the plane is copied in one call. Without this exit, overlapping margins
  // would make the inner height or the side strips wrong, for instance a negative inner height
  // when t + b exceeds h.
  if (ClampFrame(w, h, l, r, t, b)) {
    return Copy8u(src, dst, w, h, ss, ds);
  }
  // The side strips span the inner rows only, because the top and bottom strips already hold the
  // corners. For a 10 by 8 plane with side margins of 3 and top and bottom margins of 2, rows 0-1
  // and 6-7 are copied whole, then 3 by 4 blocks at columns 0 and 7 starting from row 2.
  const int32_t inner = h - t - b;
  // The first failing strip stops the rest, so a false result can leave the destination frame
  // partly written.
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
  // Copying does not depend on the sample type, so the plane is treated as bytes: horizontal
  // measures double, while row counts and byte strides stay as they are. A width of 100 with a
  // left margin of 3 becomes 200 and 6. Both sides of the horizontal coverage test scale alike, so
  // its outcome does not change.
  return CopyBorder8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), w * 2,
                      h, left * 2, right * 2, top, bottom, ss, ds);
}

namespace {

template <class T, class SetFn, class WholeFn>
bool FrameFill(T* dst, int32_t w, int32_t h, int32_t l, int32_t r, int32_t t, int32_t b, T value,
               int32_t stride, SetFn set, WholeFn whole)
{
  // The set entry arrives as a plain function pointer already read from the table, so the caller
  // has to check the binding before it calls this template.
  if (dst == nullptr) {
    return false;
  }
  // The margins are by-value parameters, so clamping them here does not reach the caller. The
  // whole-plane case goes back to the caller's lambda, which fills through its own Set function.
  if (ClampFrame(w, h, l, r, t, b)) {
    return whole();
  }
  // Positive at this point, since ClampFrame returned false. The four strips are the same as in
  // CopyBorder8u and do not overlap, so each frame sample is written once and the interior is
  // never touched.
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
  // The binding is tested before the call because the argument list below reads the set entry out
  // of the table.
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  // The lambda captures by reference, which is sound because FrameFill calls it before returning
  // and does not keep it.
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
  // Margins and width stay in samples here, unlike in CopyBorder16u, because the 16-bit set entry
  // has to write whole two-byte values.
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
  // The support domain is needed as well, for the allocation of the work buffer. Equal planes are
  // refused because the resampler reads source samples while writing the result. The cast to void
  // pointers compares addresses regardless of constness.
  if (i == nullptr || s == nullptr || src == nullptr || dst == nullptr ||
      static_cast<const void*>(src) == static_cast<const void*>(dst)) {
    return false;
  }
  // The index is the caller's interpolation code: 0 is cubic, 1 is linear, 2 is nearest neighbour.
  // The range test below must stay ahead of the table access.
  static const int32_t kModes[3] = {IPPI_INTER_CUBIC, IPPI_INTER_LINEAR, IPPI_INTER_NN};
  if (interpolation < 0 || interpolation > 2) {
    return false;
  }
  const int32_t mode = kModes[interpolation];
  // Factors are destination over source, so 640 samples shrunk to 320 give 0.5. The casts come
  // before the division, since an integer division would turn that into 0.
  const double xFactor = static_cast<double>(dw) / static_cast<double>(sw);
  const double yFactor = static_cast<double>(dh) / static_cast<double>(sh);
  const IppiRect srcRoi{0, 0, sw, sh};
  const IppiRect dstRoi{0, 0, dw, dh};
  int32_t size = 0;
  // The buffer size depends on both rectangles and on the mode, so the same values have to be
  // passed here and to the resize call. The 1 is the number of channels.
  if (!Ok(i->ippiResizeGetBufSize(srcRoi, dstRoi, 1, mode, &size))) {
    return false;
  }
  // Memory from ippsMalloc_8u must go back through ippsFree, not delete or free, hence the custom
  // deleter. It releases the buffer on every later exit, including a failed resize.
  std::unique_ptr<Ipp8u, void (*)(void*)> buffer(s->ippsMalloc_8u(size), s->ippsFree);
  if (!buffer) {
    return false;
  }
  // The two 0.0 arguments are the x and y shifts: the result starts at the destination's origin.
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
  // The null test has to come first, since the resize entry is read from the table while the
  // arguments are being built.
  if (i == nullptr ||
      !ResizeCall(src, dst, sw, sh, dw, dh, interpolation, ss, ds, i->ippiResizeSqrPixel_8u_C1R)) {
    return false;
  }
  // Cubic interpolation can overshoot near edges, so results are brought back into the caller's
  // range. Passing low and high both as limits and as replacement values makes the threshold a
  // clamp: with low 16 and high 235, a result of 240 becomes 235 and 10 becomes 16. A range of 0
  // to 255 costs no extra pass. If this step fails, the destination already holds resampled data.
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
  // The same clamp for 16-bit samples, skipped when the range is 0 to 65535. It runs over the
  // destination size, dw by dh, with the destination stride.
  return ThresholdInPlace16u(dst, dw, dh, low, high, low, high, ds);
}

// Thresholds.
// Integer thresholds: the full range keeps every sample; in place when the planes coincide.
namespace {

template <class T>
bool ThresholdPlaneInPlace(T* srcDst, int32_t w, int32_t h, int32_t low, int32_t high,
                           int32_t lowValue, int32_t highValue, int32_t stride)
{
  // No sample can lie outside the full range, so the replacement values do not matter and the
  // plane is already right. This exit comes before the binding check, so it succeeds for a
  // non-null plane even when the library is not bound.
  if (low == 0 && high == IppPlane<T>::kMax) {
    return srcDst != nullptr;
  }
  API_IPPI* i = Ippi();
  // The library takes each limit followed by its replacement, whereas this function's parameters
  // list both limits first. With limits 10 and 200 and replacements 0 and 255, a sample of 5
  // becomes 0, 100 stays, and 230 becomes 255. The casts narrow without a check, so all four
  // values must fit the sample type.
  return i != nullptr &&
         Ok((i->*IppPlane<T>::ThresholdInPlace)(srcDst, stride, Size(w, h), T(low), T(lowValue),
                                                T(high), T(highValue)));
}

template <class T>
bool ThresholdPlane(const T* src, T* dst, int32_t w, int32_t h, int32_t low, int32_t high,
                    int32_t lowValue, int32_t highValue, int32_t ss, int32_t ds)
{
  // Only planes with the same address and the same stride are treated as one, because the in-place
  // entry takes a single stride.
  if (src == dst && ss == ds) {
    return ThresholdPlaneInPlace(dst, w, h, low, high, lowValue, highValue, ds);
  }
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  // With the full range the threshold is an identity, but the destination still needs the samples,
  // so this is a copy and not an early success as in the in-place form.
  if (low == 0 && high == IppPlane<T>::kMax) {
    return Ok((i->*IppPlane<T>::Copy)(src, ss, dst, ds, Size(w, h)));
  }
  return Ok((i->*IppPlane<T>::Threshold)(src, ss, dst, ds, Size(w, h), T(low), T(lowValue), T(high),
                                         T(highValue)));
}

} // namespace

bool BufferToolsIPP::Threshold8u(const Ipp8u* src, Ipp8u* dst, const int32_t& w, const int32_t& h,
                                 int32_t low, int32_t high, int32_t lowValue, int32_t highValue,
                                 const int32_t& ss, const int32_t& ds)
{
  // The template argument is deduced from the plane type, which selects the 8-bit entries and the
  // limit of 255.
  return ThresholdPlane(src, dst, w, h, low, high, lowValue, highValue, ss, ds);
}

bool BufferToolsIPP::ThresholdInPlace8u(Ipp8u* srcDst, const int32_t& w, const int32_t& h,
                                        int32_t low, int32_t high, int32_t lowValue,
                                        int32_t highValue, const int32_t& stride)
{
  return ThresholdPlaneInPlace(srcDst, w, h, low, high, lowValue, highValue, stride);
}

bool BufferToolsIPP::Threshold16u(const Ipp16u* src, Ipp16u* dst, const int32_t& w,
                                  const int32_t& h, int32_t low, int32_t high, int32_t lowValue,
                                  int32_t highValue, const int32_t& ss, const int32_t& ds)
{
  return ThresholdPlane(src, dst, w, h, low, high, lowValue, highValue, ss, ds);
}

bool BufferToolsIPP::ThresholdInPlace16u(Ipp16u* srcDst, const int32_t& w, const int32_t& h,
                                         int32_t low, int32_t high, int32_t lowValue,
                                         int32_t highValue, const int32_t& stride)
{
  return ThresholdPlaneInPlace(srcDst, w, h, low, high, lowValue, highValue, stride);
}

bool BufferToolsIPP::Threshold32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                                  float low, float high, float lowValue, float highValue,
                                  const int32_t& ss, const int32_t& ds)
{
  // Floating-point samples have no natural full range, so there is no shortcut as in the integer
  // forms: the library is called for every pair of limits.
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  // The in-place entry accepts one stride and receives ss, so a caller passing one plane for both
  // has to pass equal strides.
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
  // Limits and replacements interleave in the library call here too: low, its replacement, high,
  // its replacement.
  API_IPPI* i = Ippi();
  return i != nullptr && Ok(i->ippiThreshold_LTValGTVal_32f_C1IR(srcDst, stride, Size(w, h), low,
                                                                 lowValue, high, highValue));
}

// Sample type conversions.
namespace {

// One library call over a plane pair, after the binding and the planes are checked.
template <class S, class D, class Call>
bool ConvertPlane(const S* src, D* dst, Call call)
{
  // The table is handed to the callable by reference after the null checks, so the conversion
  // lambdas can read their entry from it without testing again. The callable returns the library
  // status, which Ok turns into the result.
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  return Ok(call(*i));
}

} // namespace

bool BufferToolsIPP::Convert8u16u(const uint8_t* src, uint16_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Values are widened, not rescaled: 255 becomes 255, not 65535.
  return ConvertPlane(
      src, dst, [&](API_IPPI& i) { return i.ippiConvert_8u16u_C1R(src, ss, dst, ds, Size(w, h)); });
}

bool BufferToolsIPP::Convert16u8u(const uint16_t* src, uint8_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Values are narrowed with saturation, not scaled: 200 stays 200 and 300 becomes 255.
  return ConvertPlane(
      src, dst, [&](API_IPPI& i) { return i.ippiConvert_16u8u_C1R(src, ss, dst, ds, Size(w, h)); });
}

bool BufferToolsIPP::Convert8u8s(const uint8_t* src, int8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Flipping the top bit equals subtracting 128 in two's complement, which maps the unsigned range
  // onto the signed one in order: 0 becomes -128, 128 becomes 0 and 200 becomes 72. A plain
  // numeric conversion would lose the upper half of the range.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiXorC_8u_C1R(src, ss, 128, reinterpret_cast<uint8_t*>(dst), ds, Size(w, h));
  });
}

bool BufferToolsIPP::Convert8s8u(const int8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // The exclusive or is its own inverse, so the same constant undoes Convert8u8s: -128 returns to
  // 0 and 72 returns to 200.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiXorC_8u_C1R(reinterpret_cast<const uint8_t*>(src), ss, 128, dst, ds, Size(w, h));
  });
}

bool BufferToolsIPP::Convert16u16s(const uint16_t* src, int16_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // The 16-bit form of the offset by half the range: 0 becomes -32768, 32768 becomes 0 and 40000
  // becomes 7232. The destination is reinterpreted because the library entry works on unsigned
  // samples.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiXorC_16u_C1R(src, ss, 32768, reinterpret_cast<uint16_t*>(dst), ds, Size(w, h));
  });
}

bool BufferToolsIPP::Convert16s16u(const int16_t* src, uint16_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Inverse of Convert16u16s, with the cast on the source side: -32768 becomes 0 and 7232 becomes
  // 40000.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiXorC_16u_C1R(reinterpret_cast<const uint16_t*>(src), ss, 32768, dst, ds,
                              Size(w, h));
  });
}

bool BufferToolsIPP::Convert8u32f(const uint8_t* src, float* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Sample values carry over unchanged, so 255 becomes 255.0 and not 1.0.
  return ConvertPlane(
      src, dst, [&](API_IPPI& i) { return i.ippiConvert_8u32f_C1R(src, ss, dst, ds, Size(w, h)); });
}

bool BufferToolsIPP::Convert16u32f(const uint16_t* src, float* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiConvert_16u32f_C1R(src, ss, dst, ds, Size(w, h));
  });
}

bool BufferToolsIPP::Convert16s32f(const int16_t* src, float* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // The sign is kept and no offset is added, in contrast to the conversions between signed and
  // unsigned planes: -5 becomes -5.0.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiConvert_16s32f_C1R(src, ss, dst, ds, Size(w, h));
  });
}

bool BufferToolsIPP::Convert32f8u(const float* src, uint8_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Fractions round to the nearest integer instead of being cut off, and results outside the range
  // saturate: 12.6 becomes 13, -3.0 becomes 0 and 300.0 becomes 255.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiConvert_32f8u_C1R(src, ss, dst, ds, Size(w, h), ippRndNear);
  });
}

bool BufferToolsIPP::Convert32f16u(const float* src, uint16_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiConvert_32f16u_C1R(src, ss, dst, ds, Size(w, h), ippRndNear);
  });
}

bool BufferToolsIPP::Convert32f16s(const float* src, int16_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Saturation is to the signed range here, so 40000.0 becomes 32767, while -3.0 stays -3.
  return ConvertPlane(src, dst, [&](API_IPPI& i) {
    return i.ippiConvert_32f16s_C1R(src, ss, dst, ds, Size(w, h), ippRndNear);
  });
}

// Two-plane minimum and maximum: the library only when the result replaces an input.
namespace {

// The library form replaces one input; otherwise the generic body runs.
template <class T, class Entry, class Generic>
bool EveryPlane(Entry every, const T* a, const T* b, T* dst, int32_t w, int32_t h, int32_t as,
                int32_t bs, int32_t ds, Generic generic)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  // The library entry combines its first plane into its second. Address and stride must both
  // match, since the call describes input and result with the one stride ds. The operation is
  // commutative, so whichever input is not overwritten can be passed as the source.
  if (dst == a && ds == as) {
    return Ok((i->*every)(b, bs, dst, ds, Size(w, h)));
  }
  if (dst == b && ds == bs) {
    return Ok((i->*every)(a, as, dst, ds, Size(w, h)));
  }
  // Reached when the result is a separate plane, or shares an address with an input but not its
  // stride. The null checks above have already passed for all three planes.
  return generic();
}

} // namespace

bool BufferToolsIPP::Max2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst,
                                   const int32_t& w, const int32_t& h, const int32_t& as,
                                   const int32_t& bs, const int32_t& ds)
{
  // The generic call is qualified with its class so that it runs that body and does not come back
  // to this override of the same name.
  return EveryPlane(IppPlane<uint8_t>::MaxEvery, a, b, dst, w, h, as, bs, ds,
                    [&] { return BufferToolsGeneric::Max2Buffers8u(a, b, dst, w, h, as, bs, ds); });
}

bool BufferToolsIPP::Max2Buffers16u(const uint16_t* a, const uint16_t* b, uint16_t* dst,
                                    const int32_t& w, const int32_t& h, const int32_t& as,
                                    const int32_t& bs, const int32_t& ds)
{
  return EveryPlane(IppPlane<uint16_t>::MaxEvery, a, b, dst, w, h, as, bs, ds, [&] {
    return BufferToolsGeneric::Max2Buffers16u(a, b, dst, w, h, as, bs, ds);
  });
}

bool BufferToolsIPP::Min2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst,
                                   const int32_t& w, const int32_t& h, const int32_t& as,
                                   const int32_t& bs, const int32_t& ds)
{
  // Same path as the maximum, with only the library entry and the generic body exchanged.
  return EveryPlane(IppPlane<uint8_t>::MinEvery, a, b, dst, w, h, as, bs, ds,
                    [&] { return BufferToolsGeneric::Min2Buffers8u(a, b, dst, w, h, as, bs, ds); });
}

bool BufferToolsIPP::Min2Buffers16u(const uint16_t* a, const uint16_t* b, uint16_t* dst,
                                    const int32_t& w, const int32_t& h, const int32_t& as,
                                    const int32_t& bs, const int32_t& ds)
{
  return EveryPlane(IppPlane<uint16_t>::MinEvery, a, b, dst, w, h, as, bs, ds, [&] {
    return BufferToolsGeneric::Min2Buffers16u(a, b, dst, w, h, as, bs, ds);
  });
}

// Quarter turns: the rotation about the centre, moved so that its bounding box starts at the
// origin.
namespace {

template <class T>
bool RotatePlane(const T* src, T* dst, int32_t w, int32_t h, int32_t turns, int32_t ss, int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr || turns < 0 || turns > 3) {
    return false;
  }
  // No turn is a plain copy, and width and height keep their places.
  if (turns == 0) {
    return Ok((i->*F::Copy)(src, ss, dst, ds, Size(w, h)));
  }
  // A half turn equals a mirror about both axes, which keeps the plane's dimensions and has an
  // in-place entry, so this is the one real turn that works with src equal to dst.
  if (turns == 2) {
    return src == dst ? Ok((i->*F::MirrorInPlace)(dst, ds, Size(w, h), ippAxsBoth))
                      : Ok((i->*F::Mirror)(src, ss, dst, ds, Size(w, h), ippAxsBoth));
  }
  // A quarter turn exchanges width and height and moves samples across rows, and no in-place form
  // is available for it, so equal planes are refused.
  if (src == dst) {
    return false;
  }
  // The library turns counter-clockwise for positive angles, so one turn is 90 degrees in that
  // direction and three turns are 270.
  const double angle = turns == 1 ? 90.0 : 270.0;
  double xShift = 0.0;
  double yShift = 0.0;
  double bound[2][2];
  // The first call finds the shift that keeps the chosen centre fixed, the second the box that the
  // turned plane then occupies. The order matters because the box depends on those shifts.
  if (!Ok(i->ippiGetRotateShift(w >> 1, h >> 1, angle, &xShift, &yShift)) ||
      !Ok(i->ippiGetRotateBound(IppiRect{0, 0, w, h}, bound, angle, xShift, yShift))) {
    return false;
  }
  // Subtracting the box's low corner moves the result to (0, 0). A 4 by 2 plane turned by 90
  // degrees about (2, 1) gets shifts (1, 3) and a box starting at (1, 0), so the shifts become (0,
  // 3). The rounding in w >> 1 and h >> 1 does no harm, since this correction cancels the choice
  // of centre.
  xShift -= bound[0][0];
  yShift -= bound[0][1];
  // The destination rectangle is h wide and w high, so ds must hold h samples per row. Nearest
  // neighbour suffices because a quarter turn maps samples onto whole positions and nothing has to
  // be blended.
  return Ok((i->*F::Rotate)(src, Size(w, h), ss, IppiRect{0, 0, w, h}, dst, ds,
                            IppiRect{0, 0, h, w}, angle, xShift, yShift, IPPI_INTER_NN));
}

template <class T>
bool MirrorPlane(const T* src, T* dst, int32_t w, int32_t h, int32_t axis, int32_t ss, int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  if (axis == 0) {
    return Ok((i->*F::Copy)(src, ss, dst, ds, Size(w, h)));
  }
  // Left unset on purpose until the switch: every case assigns it and the default returns, so no
  // unknown axis code reaches the library.
  IppiAxis flip;
  switch (axis) {
  case 1:
    // A mirror about the vertical axis exchanges left and right; the horizontal axis in the next
    // case exchanges top and bottom.
    flip = ippAxsVertical;
    break;
  case 2:
    flip = ippAxsHorizontal;
    break;
  case 3:
    flip = ippAxsBoth;
    break;
  default:
    return false;
  }
  // The in-place entry takes only ds, so a plane mirrored onto itself is read and written with
  // that stride.
  return src == dst ? Ok((i->*F::MirrorInPlace)(dst, ds, Size(w, h), flip))
                    : Ok((i->*F::Mirror)(src, ss, dst, ds, Size(w, h), flip));
}

} // namespace

bool BufferToolsIPP::Rotate8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                              const int32_t& turns, const int32_t& ss, const int32_t& ds)
{
  return RotatePlane(src, dst, w, h, turns, ss, ds);
}

bool BufferToolsIPP::Rotate16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& turns, const int32_t& ss,
                               const int32_t& ds)
{
  return RotatePlane(src, dst, w, h, turns, ss, ds);
}

bool BufferToolsIPP::Mirror8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                              const int32_t& axis, const int32_t& ss, const int32_t& ds)
{
  return MirrorPlane(src, dst, w, h, axis, ss, ds);
}

bool BufferToolsIPP::Mirror16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& axis, const int32_t& ss,
                               const int32_t& ds)
{
  return MirrorPlane(src, dst, w, h, axis, ss, ds);
}

// Arithmetic.
bool BufferToolsIPP::Add32f(const float* a, const float* b, float* dst, const int32_t& w,
                            const int32_t& h, const int32_t& as, const int32_t& bs,
                            const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  // When the result is one of the inputs, the accumulating entry adds the other input to it.
  // Addition is commutative, so both cases use the same entry, and only ds describes the shared
  // plane.
  if (dst == a) {
    return Ok(i->ippiAdd_32f_C1IR(b, bs, dst, ds, Size(w, h)));
  }
  if (dst == b) {
    return Ok(i->ippiAdd_32f_C1IR(a, as, dst, ds, Size(w, h)));
  }
  return Ok(i->ippiAdd_32f_C1R(a, as, b, bs, dst, ds, Size(w, h)));
}

namespace {

// A positive value adds, a negative one subtracts its magnitude (saturated), zero copies.
template <class T>
bool AddConstPlane(const T* src, T* dst, int32_t value, int32_t w, int32_t h, int32_t ss,
                   int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  // The magnitude is taken in 64 bits because the absolute value of the smallest int32 does not
  // fit in 32. Capping at kMax loses nothing: adding or subtracting the maximum already drives
  // every sample to the end of its range. For 8-bit samples, -300 gives v = 255, and the
  // subtraction makes every sample 0.
  const T v = static_cast<T>(std::min<int64_t>(std::llabs(int64_t(value)), F::kMax));
  const bool inPlace = src == dst;
  // The sign is carried by the choice of entry, since the unsigned constant cannot hold it. The
  // final 0 is the scale factor, meaning no scaling, and results saturate: 230 plus 40 gives 255.
  if (value > 0) {
    return inPlace ? Ok((i->*F::AddCInPlace)(v, dst, ds, Size(w, h), 0))
                   : Ok((i->*F::AddC)(src, ss, v, dst, ds, Size(w, h), 0));
  }
  if (value < 0) {
    return inPlace ? Ok((i->*F::SubCInPlace)(v, dst, ds, Size(w, h), 0))
                   : Ok((i->*F::SubC)(src, ss, v, dst, ds, Size(w, h), 0));
  }
  // Adding zero is an identity, so a plane onto itself needs no work and a separate destination
  // gets a copy.
  return inPlace || Ok((i->*F::Copy)(src, ss, dst, ds, Size(w, h)));
}

} // namespace

bool BufferToolsIPP::AddConst8u(const uint8_t* src, uint8_t* dst, const int32_t& value,
                                const int32_t& w, const int32_t& h, const int32_t& ss,
                                const int32_t& ds)
{
  return AddConstPlane(src, dst, value, w, h, ss, ds);
}

bool BufferToolsIPP::AddConst16u(const uint16_t* src, uint16_t* dst, const int32_t& value,
                                 const int32_t& w, const int32_t& h, const int32_t& ss,
                                 const int32_t& ds)
{
  return AddConstPlane(src, dst, value, w, h, ss, ds);
}

bool BufferToolsIPP::AddConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  // Zero is handled as in the integer form: nothing to do in place, a copy otherwise. The
  // comparison also holds for negative zero. The sum is not clamped to a sample range.
  if (src == dst) {
    return value == 0.0f || Ok(i->ippiAddC_32f_C1IR(value, dst, ds, Size(w, h)));
  }
  return value == 0.0f ? Ok(i->ippiCopy_32f_C1R(src, ss, dst, ds, Size(w, h)))
                       : Ok(i->ippiAddC_32f_C1R(src, ss, value, dst, ds, Size(w, h)));
}

namespace {

// Without the computer-vision domain the generic body runs.
template <class T, class Generic>
bool AbsDiffPlane(const T* a, const T* b, T* dst, int32_t w, int32_t h, int32_t as, int32_t bs,
                  int32_t ds, Generic generic)
{
  using F = IppPlane<T>;
  API_IPPCV* c = ippkind::Ippcv();
  API_IPPI* i = Ippi();
  // Unlike most functions here, a missing library is not a failure: the generic body takes over.
  // This test precedes the null checks, so in that case the generic body receives the pointers as
  // they came.
  if (c == nullptr || i == nullptr) {
    return generic();
  }
  if (a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  // A plane compared with itself differs nowhere, so the result is filled with 0 without reading
  // the input. Equal addresses are taken as the same plane, whatever the two strides say.
  if (a == b) {
    return Ok((i->*F::Set)(0, dst, ds, Size(w, h)));
  }
  return Ok((c->*F::AbsDiff)(a, as, b, bs, dst, ds, Size(w, h)));
}

} // namespace

bool BufferToolsIPP::AbsDiff8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& as, const int32_t& bs,
                               const int32_t& ds)
{
  return AbsDiffPlane(a, b, dst, w, h, as, bs, ds,
                      [&] { return BufferToolsGeneric::AbsDiff8u(a, b, dst, w, h, as, bs, ds); });
}

bool BufferToolsIPP::AbsDiff16u(const uint16_t* a, const uint16_t* b, uint16_t* dst,
                                const int32_t& w, const int32_t& h, const int32_t& as,
                                const int32_t& bs, const int32_t& ds)
{
  return AbsDiffPlane(a, b, dst, w, h, as, bs, ds,
                      [&] { return BufferToolsGeneric::AbsDiff16u(a, b, dst, w, h, as, bs, ds); });
}

namespace {

// A factor of exactly 2^shift leaves the samples as they are.
template <class T>
bool MulConstPlane(const T* src, T* dst, int32_t value, int32_t shift, int32_t w, int32_t h,
                   int32_t ss, int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  const T c = static_cast<T>(value);
  // The product is divided by 2^shift, so a factor of 64 with shift 6 means multiplying by one and
  // becomes a copy, or nothing at all in place. The mask keeps the shift count within 0 to 31,
  // outside which shifting a 32-bit value is undefined.
  if (c == static_cast<T>(uint32_t(1) << (static_cast<uint32_t>(shift) & 31u))) {
    return src == dst || Ok((i->*F::Copy)(src, ss, dst, ds, Size(w, h)));
  }
  // The shift goes to the library as its scale factor, which lets integer samples be multiplied by
  // a fraction: 96 with shift 6 is 1.5, so 100 becomes 150, and 200 would give 300 and saturates
  // to 255.
  return src == dst ? Ok((i->*F::MulCInPlace)(c, dst, ds, Size(w, h), shift))
                    : Ok((i->*F::MulC)(src, ss, c, dst, ds, Size(w, h), shift));
}

} // namespace

bool BufferToolsIPP::MulConst8u(const uint8_t* src, uint8_t* dst, int32_t value, int32_t shift,
                                const int32_t& w, const int32_t& h, const int32_t& ss,
                                const int32_t& ds)
{
  return MulConstPlane(src, dst, value, shift, w, h, ss, ds);
}

bool BufferToolsIPP::MulConst16u(const uint16_t* src, uint16_t* dst, int32_t value, int32_t shift,
                                 const int32_t& w, const int32_t& h, const int32_t& ss,
                                 const int32_t& ds)
{
  return MulConstPlane(src, dst, value, shift, w, h, ss, ds);
}

namespace {

// The product replaces an input in place when the result is that input.
template <class T>
bool MulPlanes(const T* a, const T* b, T* dst, int32_t shift, int32_t w, int32_t h, int32_t as,
               int32_t bs, int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || a == nullptr || b == nullptr || dst == nullptr) {
    return false;
  }
  // The in-place entry multiplies its first plane into its second, and the order of factors does
  // not matter. If all three planes are the same, this branch squares the samples.
  if (dst == b) {
    return Ok((i->*F::MulInPlace)(a, as, dst, ds, Size(w, h), shift));
  }
  if (dst == a) {
    return Ok((i->*F::MulInPlace)(b, bs, dst, ds, Size(w, h), shift));
  }
  // The library scales the full product down by 2^shift before saturating it to the sample type.
  // With 8-bit samples 200 and 100 and shift 7, 20000 / 128 gives 156.
  return Ok((i->*F::Mul)(a, as, b, bs, dst, ds, Size(w, h), shift));
}

} // namespace

bool BufferToolsIPP::Mul8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t shift,
                           const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs,
                           const int32_t& ds)
{
  return MulPlanes(a, b, dst, shift, w, h, as, bs, ds);
}

bool BufferToolsIPP::Mul16u(const uint16_t* a, const uint16_t* b, uint16_t* dst, int32_t shift,
                            const int32_t& w, const int32_t& h, const int32_t& as,
                            const int32_t& bs, const int32_t& ds)
{
  return MulPlanes(a, b, dst, shift, w, h, as, bs, ds);
}

bool BufferToolsIPP::Mul16s(const int16_t* a, const int16_t* b, int16_t* dst, int32_t shift,
                            const int32_t& w, const int32_t& h, const int32_t& as,
                            const int32_t& bs, const int32_t& ds)
{
  // Deduces the signed specialization, which has both product entries that MulPlanes needs.
  return MulPlanes(a, b, dst, shift, w, h, as, bs, ds);
}

bool BufferToolsIPP::MulConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  // Only a factor of exactly 1.0 takes the shortcut; there is no shift here, so fractions are
  // passed directly as the value.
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
  // Same choice of in-place operand as MulPlanes, written out separately because the
  // floating-point entries take no scale factor.
  if (dst == b) {
    return Ok(i->ippiMul_32f_C1IR(a, as, dst, ds, Size(w, h)));
  }
  if (dst == a) {
    return Ok(i->ippiMul_32f_C1IR(b, bs, dst, ds, Size(w, h)));
  }
  return Ok(i->ippiMul_32f_C1R(a, as, b, bs, dst, ds, Size(w, h)));
}

namespace {

template <class T>
bool XorConstPlane(const T* src, T* dst, T value, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  using F = IppPlane<T>;
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr) {
    return false;
  }
  // A zero mask changes no bits, so it is a success in place and a copy otherwise. A mask with all
  // bits set inverts the plane: for 8-bit samples, 10 with mask 255 becomes 245.
  if (src == dst) {
    return value == 0 || Ok((i->*F::XorCInPlace)(value, dst, ds, Size(w, h)));
  }
  return value == 0 ? Ok((i->*F::Copy)(src, ss, dst, ds, Size(w, h)))
                    : Ok((i->*F::XorC)(src, ss, value, dst, ds, Size(w, h)));
}

} // namespace

bool BufferToolsIPP::XorConst8u(const uint8_t* src, uint8_t* dst, const uint8_t& value,
                                const int32_t& w, const int32_t& h, const int32_t& ss,
                                const int32_t& ds)
{
  return XorConstPlane(src, dst, value, w, h, ss, ds);
}

bool BufferToolsIPP::XorConst16u(const uint16_t* src, uint16_t* dst, const uint16_t& value,
                                 const int32_t& w, const int32_t& h, const int32_t& ss,
                                 const int32_t& ds)
{
  return XorConstPlane(src, dst, value, w, h, ss, ds);
}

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
  // Number of distinct sample values: 256 for 8-bit samples and 65536 for 16-bit ones. Entries
  // beyond that could not be reached by a sample, so the count is capped there.
  constexpr uint32_t full = uint32_t(1) << (8 * sizeof(T));
  const uint32_t count = std::min(static_cast<uint32_t>(entries), full);
  if (count == 0) {
    return false;
  }
  // The palette entry reads the table directly and needs no conversion, but it writes to a
  // separate plane, so an in-place look-up goes through the level form even with a full table. Its
  // last argument is the index width in bits, 8 or 16.
  if (src != dst && count == full) {
    return Ok(palette(src, ss, dst, ds, Size(w, h), table, static_cast<int32_t>(8 * sizeof(T))));
  }
  // The level form wants 32-bit values, one per level, and there is one level more than there are
  // table entries. The non-throwing new turns an allocation failure into a false result, like the
  // other failures here.
  std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[count + 1]);
  if (!values) {
    return false;
  }
  const int32_t n = static_cast<int32_t>(count);
  // The table is converted as an image one row high and n samples wide. The strides are the row
  // lengths in bytes: for a 100-entry 16-bit table, 200 for the source and 400 for the
  // destination.
  if (!Ok(convert(table, n * static_cast<int32_t>(sizeof(T)), values.get(), 4 * n, Size(n, 1)))) {
    return false;
  }
  // The extra slot pairs with the closing level, so the value array is as long as the n + 1 levels
  // passed below. With 100 entries, slot 100 repeats slot 99. The count is at least 1 here, so the
  // index count - 1 is valid.
  values[count] = values[count - 1];
  // Both forms use the same values and shared levels. The temporary array is released on return,
  // after the library has finished with it.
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
  // The short-circuit matters: the four entries are read from the table as arguments, so that must
  // not happen when the binding is null.
  return i != nullptr && LookUp(src, dst, table, entries, w, h, ss, ds, i->ippiConvert_8u32s_C1R,
                                i->ippiLUT_8u_C1R, i->ippiLUT_8u_C1IR, i->ippiLUTPalette_8u_C1R);
}

bool BufferToolsIPP::Lut16u(const uint16_t* src, uint16_t* dst, const uint16_t* table,
                            int32_t entries, const int32_t& w, const int32_t& h, const int32_t& ss,
                            const int32_t& ds)
{
  API_IPPI* i = Ippi();
  // All four entries must be of the 16-bit kind, matching the sample type deduced from the planes,
  // since the conversion and the look-up share one table layout.
  return i != nullptr && LookUp(src, dst, table, entries, w, h, ss, ds, i->ippiConvert_16u32s_C1R,
                                i->ippiLUT_16u_C1R, i->ippiLUT_16u_C1IR, i->ippiLUTPalette_16u_C1R);
}
