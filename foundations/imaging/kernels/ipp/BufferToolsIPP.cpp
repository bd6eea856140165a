// The IPP kind: identity, availability, window filters, convolution, colour conversions,
// statistics, histograms and the blends it keeps as packed kernels.

#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"

#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundations/imaging/kernels/ipp/BufferToolsIPPSupport.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

using ippkind::Ippcc;
using ippkind::Ippcv;
using ippkind::Ippi;
using ippkind::Ippj;
using ippkind::Ipps;
using ippkind::Offset;
using ippkind::Ok;
using ippkind::Size;

namespace {

std::string& DescriptionText()
{
  static std::string text;
  return text;
}

std::string& LinkageText()
{
  static std::string text;
  return text;
}

// Appends a domain's version text when the domain is bound.
template <class T>
void AppendVersion(std::string& text, T* domain)
{
  if (domain == nullptr) {
    return;
  }
  if (!text.empty()) {
    text += ", ";
  }
  text += IppDomainVersionText(*domain);
}

template <class T>
bool OptionalDomainRecent(T* domain)
{
  return domain == nullptr ||
         IppDomainVersionAtLeast(*domain, kIppRequiredMajor, kIppRequiredMinor);
}

} // namespace

const int32_t* IppSharedLevels()
{
  static int32_t levels[65537] = {-1};
  if (levels[0] == -1) {
    for (int32_t i = 65536; i >= 0; --i) {
      levels[i] = i; // element 0 last: it marks the table filled
    }
  }
  return levels;
}

void ResetIppDescriptionForTest()
{
  DescriptionText().clear();
}

BufferToolsIPP::BufferToolsIPP(bool /*buildTables*/) : BufferToolsGeneric(false)
{
  IsMmxPresent();
}

BufferToolsIPP::~BufferToolsIPP() = default;

const char* BufferToolsIPP::Description()
{
  std::string& text = DescriptionText();
  if (text.empty()) {
    if (API_IPPI* i = Ippi()) {
      text = IppDomainVersionText(*i);
    }
    AppendVersion(text, Ippj());
    AppendVersion(text, Ippcv());
    AppendVersion(text, Ippcc());
    AppendVersion(text, Ipps());
  }
  return text.c_str();
}

const char* BufferToolsIPP::ShortName()
{
  return "IPP";
}

int32_t BufferToolsIPP::TypeId()
{
  return BUFFERTOOLS_IPP;
}

const char* BufferToolsIPP::Linkage()
{
  std::string& text = LinkageText();
  if (API_IPPI* i = Ippi()) {
    text = i->Name();
  }
  return text.c_str();
}

bool BufferToolsIPP::IsAvailable()
{
  InitIppDispatch();
  API_IPPI* i = Ippi();
  if (i == nullptr || !IppDomainVersionAtLeast(*i, kIppRequiredMajor, kIppRequiredMinor)) {
    return false;
  }
  return OptionalDomainRecent(Ippj()) && OptionalDomainRecent(Ippcv()) &&
         OptionalDomainRecent(Ippcc()) && OptionalDomainRecent(Ipps());
}

// Window filters: the interior by the library, the frame copied by the instance.
namespace {

template <class T, class Call, class CopyFn, class BorderFn>
bool WindowCall(const T* src, T* dst, int32_t w, int32_t h, int32_t n, int32_t ss, int32_t ds,
                Call call, CopyFn copy, BorderFn border)
{
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  if (n > w || n > h || n < 2) {
    return copy();
  }
  const int32_t l = n - (n >> 1) - 1;
  const int32_t r = n >> 1;
  const IppStatus status = call(Offset(src, ss, l, l), ss, Offset(dst, ds, l, l), ds,
                                Size(w - n + 1, h - n + 1), Size(n, n), IppiPoint{l, l});
  if (!Ok(status)) {
    return false;
  }
  return border(l, r);
}

} // namespace

#define VX_IPP_WINDOW(name, T, fn, copyOp, borderOp)                                               \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t& n, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr) {                                                                            \
      return false;                                                                                \
    }                                                                                              \
    return WindowCall(                                                                             \
        src, dst, w, h, n, ss, ds, i->fn, [&] { return copyOp(src, dst, w, h, ss, ds); },          \
        [&](int32_t l, int32_t r) { return borderOp(src, dst, w, h, l, r, l, r, ss, ds); });       \
  }

VX_IPP_WINDOW(FilterBox8u, uint8_t, ippiFilterBox_8u_C1R, Copy8u, CopyBorder8u)
VX_IPP_WINDOW(FilterBox16u, uint16_t, ippiFilterBox_16u_C1R, Copy16u, CopyBorder16u)
VX_IPP_WINDOW(FilterMin8u, uint8_t, ippiFilterMin_8u_C1R, Copy8u, CopyBorder8u)
VX_IPP_WINDOW(FilterMin16u, uint16_t, ippiFilterMin_16u_C1R, Copy16u, CopyBorder16u)
VX_IPP_WINDOW(FilterMax8u, uint8_t, ippiFilterMax_8u_C1R, Copy8u, CopyBorder8u)
VX_IPP_WINDOW(FilterMax16u, uint16_t, ippiFilterMax_16u_C1R, Copy16u, CopyBorder16u)
VX_IPP_WINDOW(FilterMedian8u, uint8_t, ippiFilterMedian_8u_C1R, Copy8u, CopyBorder8u)
VX_IPP_WINDOW(FilterMedian16u, uint16_t, ippiFilterMedian_16u_C1R, Copy16u, CopyBorder16u)
#undef VX_IPP_WINDOW

// Range: maximum into dst, minimum into a packed temporary plane, then dst - temporary.
#define VX_IPP_RANGE(name, T, maxOp, minOp, subFn)                                                 \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t& n, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == dst || w <= 0 || h <= 0) {                                          \
      return false;                                                                                \
    }                                                                                              \
    std::unique_ptr<T[]> temporary(new (std::nothrow)                                              \
                                       T[static_cast<size_t>(w) * static_cast<size_t>(h)]);        \
    if (!temporary) {                                                                              \
      return false;                                                                                \
    }                                                                                              \
    const int32_t step = w * static_cast<int32_t>(sizeof(T));                                      \
    if (!maxOp(src, dst, w, h, n, ss, ds) || !minOp(src, temporary.get(), w, h, n, ss, step)) {    \
      return false;                                                                                \
    }                                                                                              \
    return Ok(i->subFn(temporary.get(), step, dst, ds, Size(w, h), 0));                            \
  }

VX_IPP_RANGE(FilterRange8u, uint8_t, FilterMax8u, FilterMin8u, ippiSub_8u_C1IRSfs)
VX_IPP_RANGE(FilterRange16u, uint16_t, FilterMax16u, FilterMin16u, ippiSub_16u_C1IRSfs)
#undef VX_IPP_RANGE

// Convolution: the interior by the library, the frame copied by the instance.
#define VX_IPP_CONVOLVE(name, T, fn, copyOp, borderOp, U)                                          \
  bool BufferToolsIPP::name(const T* src, T* dst, const int32_t& w, const int32_t& h,              \
                            const int32_t* kernel, const int32_t& kw, const int32_t& kh,           \
                            const int32_t& divisor, const int32_t& ax, const int32_t& ay,          \
                            const int32_t& ss, const int32_t& ds)                                  \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || dst == nullptr || kernel == nullptr || divisor == 0 ||   \
        src == dst) {                                                                              \
      return false;                                                                                \
    }                                                                                              \
    if (kw > w || kh > h || kw < 1 || kh < 1) {                                                    \
      return copyOp(reinterpret_cast<const U*>(src), reinterpret_cast<U*>(dst), w, h, ss, ds);     \
    }                                                                                              \
    const FrameMargins m = KernelMargins(kw, kh, ax, ay);                                          \
    const IppStatus status =                                                                       \
        i->fn(Offset(src, ss, m.top, m.left), ss, Offset(dst, ds, m.top, m.left), ds,              \
              Size(w - kw + 1, h - kh + 1), kernel, Size(kw, kh), IppiPoint{m.right, m.bottom},    \
              divisor);                                                                            \
    if (!Ok(status)) {                                                                             \
      return false;                                                                                \
    }                                                                                              \
    return borderOp(reinterpret_cast<const U*>(src), reinterpret_cast<U*>(dst), w, h, m.left,      \
                    m.right, m.top, m.bottom, ss, ds);                                             \
  }

VX_IPP_CONVOLVE(Convolve8u, uint8_t, ippiFilter_8u_C1R, Copy8u, CopyBorder8u, uint8_t)
VX_IPP_CONVOLVE(Convolve16u, uint16_t, ippiFilter_16u_C1R, Copy16u, CopyBorder16u, uint16_t)
VX_IPP_CONVOLVE(Convolve16s, int16_t, ippiFilter_16s_C1R, Copy16u, CopyBorder16u, uint16_t)
#undef VX_IPP_CONVOLVE

bool BufferToolsIPP::Convolve32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                                 const float* kernel, const int32_t& kw, const int32_t& kh,
                                 const int32_t& ax, const int32_t& ay, const int32_t& ss,
                                 const int32_t& ds)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || dst == nullptr || kernel == nullptr || src == dst) {
    return false;
  }
  if (kw > w || kh > h || kw < 1 || kh < 1) {
    return Ok(i->ippiCopy_32f_C1R(src, ss, dst, ds, Size(w, h)));
  }
  const FrameMargins m = KernelMargins(kw, kh, ax, ay);
  const IppStatus status = i->ippiFilter_32f_C1R(
      Offset(src, ss, m.top, m.left), ss, Offset(dst, ds, m.top, m.left), ds,
      Size(w - kw + 1, h - kh + 1), kernel, Size(kw, kh), IppiPoint{m.right, m.bottom});
  if (!Ok(status)) {
    return false;
  }
  // The frame moves as bytes: four per sample.
  return CopyBorder8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), w * 4,
                      h, m.left * 4, m.right * 4, m.top, m.bottom, ss, ds);
}

// Colour conversions; the portable body when the colour domain is missing. The HLS functions
// take blue first, so the RGB side goes in reverse order.
namespace {
template <class P>
std::array<P, 3> Reversed(const P* planes)
{
  return {planes[2], planes[1], planes[0]};
}
} // namespace

#define VX_IPP_COLOUR(name, call)                                                                  \
  bool BufferToolsIPP::name(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,      \
                            const int32_t& h, const int32_t& ss, const int32_t& ds)                \
  {                                                                                                \
    API_IPPCC* c = Ippcc();                                                                        \
    if (c == nullptr) {                                                                            \
      return BufferToolsGeneric::name(src, dst, w, h, ss, ds);                                     \
    }                                                                                              \
    if (src == nullptr || dst == nullptr) {                                                        \
      return false;                                                                                \
    }                                                                                              \
    return Ok(call);                                                                               \
  }
VX_IPP_COLOUR(RgbToYuv, c->ippiRGBToYUV_8u_P3R(src, ss, dst, ds, Size(w, h)))
VX_IPP_COLOUR(YuvToRgb, c->ippiYUVToRGB_8u_P3R(src, ss, dst, ds, Size(w, h)))
VX_IPP_COLOUR(RgbToHls, c->ippiBGRToHLS_8u_P3R(Reversed(src).data(), ss, dst, ds, Size(w, h)))
VX_IPP_COLOUR(HlsToRgb, c->ippiHLSToBGR_8u_P3R(src, ss, Reversed(dst).data(), ds, Size(w, h)))
#undef VX_IPP_COLOUR

bool BufferToolsIPP::RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPJ* j = Ippj();
  if (j == nullptr) {
    return IsMmxPresent() ? mmx::RgbToGrey(src, dst, w, h, ss, ds)
                          : BufferToolsGeneric::RgbToGrey(src, dst, w, h, ss, ds);
  }
  if (src == nullptr) {
    return false;
  }
  return Ok(j->ippiRGBToY_JPEG_8u_P3C1R(src, ss, dst, ds, Size(w, h)));
}

// Statistics.
int32_t BufferToolsIPP::CountInRange8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                                       const int32_t& low, const int32_t& high,
                                       const int32_t& stride)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr) {
    return -1;
  }
  const int32_t lo = low < 0 ? 0 : low;
  const int32_t hi = high > 255 ? 255 : high;
  if (hi < lo) {
    return -1;
  }
  int32_t count = 0;
  if (!Ok(i->ippiCountInRange_8u_C1R(src, stride, Size(w, h), &count, static_cast<Ipp8u>(lo),
                                     static_cast<Ipp8u>(hi)))) {
    return -1;
  }
  return count;
}

#define VX_IPP_MEAN(name, T, fn)                                                                   \
  float BufferToolsIPP::name(const T* src, const int32_t& w, const int32_t& h,                     \
                             const int32_t& stride)                                                \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr) {                                                          \
      return 0.0f;                                                                                 \
    }                                                                                              \
    double mean = 0.0;                                                                             \
    if (!Ok(i->fn(src, stride, Size(w, h), &mean))) {                                              \
      return 0.0f;                                                                                 \
    }                                                                                              \
    return static_cast<float>(mean);                                                               \
  }
VX_IPP_MEAN(Mean8u, uint8_t, ippiMean_8u_C1R)
VX_IPP_MEAN(Mean16u, uint16_t, ippiMean_16u_C1R)
#undef VX_IPP_MEAN

#define VX_IPP_MEAN_STDDEV(name, T, fn)                                                            \
  bool BufferToolsIPP::name(const T* src, const int32_t& w, const int32_t& h, float& mean,         \
                            float& stdDev, const int32_t& stride)                                  \
  {                                                                                                \
    API_IPPCV* c = Ippcv();                                                                        \
    if (c == nullptr) {                                                                            \
      return BufferToolsGeneric::name(src, w, h, mean, stdDev, stride);                            \
    }                                                                                              \
    mean = 0.0f;                                                                                   \
    stdDev = 0.0f;                                                                                 \
    if (src == nullptr) {                                                                          \
      return false;                                                                                \
    }                                                                                              \
    double m = 0.0;                                                                                \
    double s = 0.0;                                                                                \
    if (!Ok(c->fn(src, stride, Size(w, h), &m, &s))) {                                             \
      return false;                                                                                \
    }                                                                                              \
    mean = static_cast<float>(m);                                                                  \
    stdDev = static_cast<float>(s);                                                                \
    return true;                                                                                   \
  }
VX_IPP_MEAN_STDDEV(MeanStdDev8u, uint8_t, ippiMean_StdDev_8u_C1R)
VX_IPP_MEAN_STDDEV(MeanStdDev16u, uint16_t, ippiMean_StdDev_16u_C1R)
#undef VX_IPP_MEAN_STDDEV

#define VX_IPP_EXTREME(name, T, fn)                                                                \
  bool BufferToolsIPP::name(const T* src, const int32_t& w, const int32_t& h, T& out,              \
                            const int32_t& stride)                                                 \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr) {                                                          \
      return false;                                                                                \
    }                                                                                              \
    return Ok(i->fn(src, stride, Size(w, h), &out));                                               \
  }
VX_IPP_EXTREME(Min8u, uint8_t, ippiMin_8u_C1R)
VX_IPP_EXTREME(Min16u, uint16_t, ippiMin_16u_C1R)
VX_IPP_EXTREME(Min32f, float, ippiMin_32f_C1R)
VX_IPP_EXTREME(Max8u, uint8_t, ippiMax_8u_C1R)
VX_IPP_EXTREME(Max16u, uint16_t, ippiMax_16u_C1R)
VX_IPP_EXTREME(Max32f, float, ippiMax_32f_C1R)
#undef VX_IPP_EXTREME

#define VX_IPP_MINMAX(name, T, fn)                                                                 \
  bool BufferToolsIPP::name(const T* src, const int32_t& w, const int32_t& h, T& min, T& max,      \
                            const int32_t& stride)                                                 \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr) {                                                          \
      return false;                                                                                \
    }                                                                                              \
    return Ok(i->fn(src, stride, Size(w, h), &min, &max));                                         \
  }
VX_IPP_MINMAX(MinMax8u, uint8_t, ippiMinMax_8u_C1R)
VX_IPP_MINMAX(MinMax16u, uint16_t, ippiMinMax_16u_C1R)
VX_IPP_MINMAX(MinMax32f, float, ippiMinMax_32f_C1R)
#undef VX_IPP_MINMAX

#define VX_IPP_HISTOGRAM(name, T, fn, cap)                                                         \
  bool BufferToolsIPP::name(const T* src, const int32_t& w, const int32_t& h,                      \
                            const int32_t& stride, int32_t* hist, int32_t bins)                    \
  {                                                                                                \
    API_IPPI* i = Ippi();                                                                          \
    if (i == nullptr || src == nullptr || hist == nullptr) {                                       \
      return false;                                                                                \
    }                                                                                              \
    uint32_t levels = static_cast<uint32_t>(bins) + 1u;                                            \
    if (levels > (cap) || levels == 0u) {                                                          \
      levels = (cap);                                                                              \
    }                                                                                              \
    return Ok(                                                                                     \
        i->fn(src, stride, Size(w, h), hist, IppSharedLevels(), static_cast<int32_t>(levels)));    \
  }
VX_IPP_HISTOGRAM(Histogram8u, uint8_t, ippiHistogramRange_8u_C1R, 257u)
VX_IPP_HISTOGRAM(Histogram16u, uint16_t, ippiHistogramRange_16u_C1R, 65537u)
#undef VX_IPP_HISTOGRAM

// Blends and the combined minimum and maximum: the packed kernels on an MMX processor, the
// portable ones otherwise.
#define VX_IPP_BLEND(name, kernel, parameters, arguments)                                          \
  bool BufferToolsIPP::name parameters                                                             \
  {                                                                                                \
    return IsMmxPresent() ? mmx::kernel(*this, VX_PACKED_ARGUMENTS arguments)                      \
                          : BufferToolsGeneric::name arguments;                                    \
  }
VX_PACKED_BLENDS(VX_IPP_BLEND)
#undef VX_IPP_BLEND

bool BufferToolsIPP::MinMax2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* minDst,
                                      uint8_t* maxDst, const int32_t& w, const int32_t& h,
                                      const int32_t& as, const int32_t& bs,
                                      const int32_t& minStride, const int32_t& maxStride)
{
  return IsMmxPresent() ? mmx::MinMax2Buffers8u(*this, a, b, minDst, maxDst, w, h, as, bs,
                                                minStride, maxStride)
                        : BufferToolsGeneric::MinMax2Buffers8u(a, b, minDst, maxDst, w, h, as, bs,
                                                               minStride, maxStride);
}
