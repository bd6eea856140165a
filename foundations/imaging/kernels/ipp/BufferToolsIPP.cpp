// The IPP kind: identity, availability, window filters, convolution, colour conversions,
// statistics, histograms and the blends it keeps as packed kernels.

#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPTestHooks.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "foundations/imaging/kernels/ipp/BufferToolsIPPSupport.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

using namespace velor::imaging;

using ippkind::Ippcc;
using ippkind::Ippcv;
using ippkind::Ippi;
using ippkind::Ippj;
using ippkind::Ipps;
using ippkind::Offset;
using ippkind::Ok;
using ippkind::Size;

namespace {

// Runs image operations through function tables of an external library, one table per domain, each
// reached through an accessor that may return null. A public method usually hands a table entry to
// a template helper, which checks the arguments, makes the call and turns the status into the
// method's result. The main image domain is required for filters, statistics and histograms;
// missing colour, JPEG and vision domains lead to packed or portable bodies instead. Filters write
// the interior first and copy the frame afterwards. Shared state is limited to two cached texts
// under one lock and a level table that is constant once built.
std::string& DescriptionText()
{
  static std::string text;
  return text;
}

// Created on first use, which avoids depending on the initialisation order of globals. Read or
// change it while holding TextLock.
std::string& LinkageText()
{
  static std::string text;
  return text;
}

// Guards both texts: kinds on several threads may describe themselves at once.
std::mutex& TextLock()
{
  // The language makes the first construction of a local static thread-safe, so the lock itself
  // needs no guarding.
  static std::mutex lock;
  return lock;
}

// Appends a domain's version text when the domain is bound.
template <class T>
void AppendVersion(std::string& text, T* domain)
{
  if (domain == nullptr) {
    return;
  }
  // The separator depends on the text so far, so the list does not start with a comma when the
  // main domain is missing.
  if (!text.empty()) {
    text += ", ";
  }
  text += IppDomainVersionText(*domain);
}

// A missing domain passes, since its operations have other bodies to fall back on; a domain that
// is bound but too old fails.
template <class T>
bool OptionalDomainRecent(T* domain)
{
  return domain == nullptr ||
         IppDomainVersionAtLeast(*domain, kIppRequiredMajor, kIppRequiredMinor);
}

} // namespace

namespace velor::imaging {

// Bin boundaries for the histogram calls, with levels[i] equal to i, so that bin k counts exactly
// the samples of value k. The array lives until the program ends and is shared by callers, who
// must not write to it.
const int32_t* IppSharedLevels()
{
  // Built once, by the first caller, before any thread sees it.
  static const std::array<int32_t, 65537> levels = [] {
    std::array<int32_t, 65537> table{};
    // The bound 65536 is included because the bin for sample 65535 needs an upper limit: 65536
    // bins take 65537 levels.
    for (int32_t i = 0; i <= 65536; ++i) {
      table[static_cast<size_t>(i)] = i;
    }
    return table;
  }();
  return levels.data();
}

// Empties the cached description so that the next Description call builds it again; the linkage
// text is left alone. A pointer obtained from Description earlier must not be used after this.
void ResetIppDescriptionForTest()
{
  std::lock_guard<std::mutex> guard(TextLock());
  DescriptionText().clear();
}

} // namespace velor::imaging

// The parameter has no effect: the base is given false whatever the caller passes.
BufferToolsIPP::BufferToolsIPP(bool /*buildTables*/) : BufferToolsGeneric(false)
{
  // The answer is dropped here; RgbToGrey, the blends and MinMax2Buffers8u ask again on each call.
  IsMmxPresent();
}

BufferToolsIPP::~BufferToolsIPP() = default;

// The text is built once and then reused, so domains bound after a non-empty text was made do not
// show up in it. The returned pointer refers to the shared string, not to a copy.
const char* BufferToolsIPP::Description()
{
  std::lock_guard<std::mutex> guard(TextLock());
  std::string& text = DescriptionText();
  // While no domain is bound the text stays empty, so a later call tries again.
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

// Unlike Description, this assigns the text anew on each call while the main domain is bound.
// Without that domain it returns the last name, or an empty string if there was none.
const char* BufferToolsIPP::Linkage()
{
  std::lock_guard<std::mutex> guard(TextLock());
  std::string& text = LinkageText();
  if (API_IPPI* i = Ippi()) {
    text = i->Name();
  }
  return text.c_str();
}

bool BufferToolsIPP::IsAvailable()
{
  // Dispatch is set up before the domains are asked for their versions.
  InitIppDispatch();
  API_IPPI* i = Ippi();
  // The main domain must be both present and recent enough, because the filters and most
  // statistics here have no other body to turn to.
  if (i == nullptr || !IppDomainVersionAtLeast(*i, kIppRequiredMajor, kIppRequiredMinor)) {
    return false;
  }
  return OptionalDomainRecent(Ippj()) && OptionalDomainRecent(Ippcv()) &&
         OptionalDomainRecent(Ippcc()) && OptionalDomainRecent(Ipps());
}

// Window filters: the interior by the library, the frame copied by the instance.
namespace {

// Common course of the square-window filters. call is the library function, copy moves the whole
// plane, and border copies the frame given its leading and trailing margins, which serve for rows
// and columns alike.
template <class T, class Call, class CopyFn, class BorderFn>
bool WindowCall(const T* src, T* dst, int32_t w, int32_t h, int32_t n, int32_t ss, int32_t ds,
                Call call, CopyFn copy, BorderFn border)
{
  // Source and destination must differ, since neighbouring windows still need the original
  // samples.
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  // Without an interior the source is copied whole, and copy decides the result. This also takes
  // in n = 1, zero and negative sizes.
  if (n > w || n > h || n < 2) {
    return copy();
  }
  // The margins add up to n - 1: n = 5 gives 2 and 2, while n = 4 gives 1 before and 2 after. An
  // even window therefore reaches one sample further right and down.
  const int32_t l = n - (n >> 1) - 1;
  const int32_t r = n >> 1;
  // Both planes start at the first interior sample, and the size counts window positions. For w =
  // 10 and n = 4 that is 7 columns, which with margins of 1 and 2 fill the row.
  const IppStatus status = call(Offset(src, ss, l, l), ss, Offset(dst, ds, l, l), ds,
                                Size(w - n + 1, h - n + 1), Size(n, n), IppiPoint{l, l});
  // On a failed status the frame is not copied, so dst must not be taken as a finished plane.
  if (!Ok(status)) {
    return false;
  }
  return border(l, r);
}

} // namespace

namespace {

// The copy and frame operations of one sample type.
bool CopyPlane(BufferToolsIPP& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
               int32_t ss, int32_t ds)
{
  // Reached by overload on the sample type, which lets one filter template serve both 8-bit and
  // 16-bit planes.
  return tools.Copy8u(src, dst, w, h, ss, ds);
}

bool CopyPlane(BufferToolsIPP& tools, const uint16_t* src, uint16_t* dst, int32_t w, int32_t h,
               int32_t ss, int32_t ds)
{
  return tools.Copy16u(src, dst, w, h, ss, ds);
}

// The margins come in the order left, right, top, bottom; the square-window caller passes its pair
// twice, the convolution passes four separate values.
bool CopyFrame(BufferToolsIPP& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
               int32_t l, int32_t r, int32_t t, int32_t b, int32_t ss, int32_t ds)
{
  return tools.CopyBorder8u(src, dst, w, h, l, r, t, b, ss, ds);
}

bool CopyFrame(BufferToolsIPP& tools, const uint16_t* src, uint16_t* dst, int32_t w, int32_t h,
               int32_t l, int32_t r, int32_t t, int32_t b, int32_t ss, int32_t ds)
{
  return tools.CopyBorder16u(src, dst, w, h, l, r, t, b, ss, ds);
}

// A square-window filter: the interior by the library entry, the frame copied.
template <class T, class Entry>
bool WindowFilter(BufferToolsIPP& tools, Entry entry, const T* src, T* dst, int32_t w, int32_t h,
                  int32_t n, int32_t ss, int32_t ds)
{
  // There is no portable fall-back here: without the main domain the filter reports false.
  API_IPPI* i = Ippi();
  if (i == nullptr) {
    return false;
  }
  // entry selects a data member that holds a function pointer, so i->*entry is an ordinary
  // callable value. The lambdas capture by reference, which holds because WindowCall runs them
  // before it returns.
  return WindowCall(
      src, dst, w, h, n, ss, ds, i->*entry,
      [&] { return CopyPlane(tools, src, dst, w, h, ss, ds); },
      [&](int32_t l, int32_t r) { return CopyFrame(tools, src, dst, w, h, l, r, l, r, ss, ds); });
}

} // namespace

// This and the seven filters after it differ in the table entry and the sample type; the entry
// must match the type of src and dst, as the template deduces T from the planes.
bool BufferToolsIPP::FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& n, const int32_t& ss,
                                 const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterBox_8u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& n, const int32_t& ss,
                                  const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterBox_16u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMin8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& n, const int32_t& ss,
                                 const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMin_8u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMin16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& n, const int32_t& ss,
                                  const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMin_16u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMax8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& n, const int32_t& ss,
                                 const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMax_8u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMax16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& n, const int32_t& ss,
                                  const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMax_16u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                    const int32_t& h, const int32_t& n, const int32_t& ss,
                                    const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMedian_8u_C1R, src, dst, w, h, n, ss, ds);
}

bool BufferToolsIPP::FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                     const int32_t& h, const int32_t& n, const int32_t& ss,
                                     const int32_t& ds)
{
  return WindowFilter(*this, &API_IPPI::ippiFilterMedian_16u_C1R, src, dst, w, h, n, ss, ds);
}

namespace {

// Range: maximum into dst, minimum into a packed temporary plane, then dst - temporary.
template <class T, class Sub, class MaxFilter, class MinFilter>
bool RangeFilter(Sub sub, const T* src, T* dst, int32_t w, int32_t h, int32_t ds,
                 MaxFilter maxFilter, MinFilter minFilter)
{
  // The subtraction needs the main domain, so its absence is found before any memory is taken or
  // dst is written.
  API_IPPI* i = Ippi();
  // Sizes are tested before the allocation below, where a negative value cast to size_t would
  // become enormous. In place is refused because the maximum would overwrite the samples that the
  // minimum still has to read.
  if (i == nullptr || src == dst || w <= 0 || h <= 0) {
    return false;
  }
  // The array starts uninitialised; that is fine because a successful minimum filter writes
  // interior and frame alike. The pointer frees it on every way out.
  std::unique_ptr<T[]> temporary(new (std::nothrow)
                                     T[static_cast<size_t>(w) * static_cast<size_t>(h)]);
  if (!temporary) {
    return false;
  }
  // Bytes per row of the temporary plane, without padding: 100 samples of 16 bits make 200.
  const int32_t step = w * static_cast<int32_t>(sizeof(T));
  // Both filters copy the same source frame, so the subtraction leaves 0 there, just as the
  // portable range filter does. The same holds when the window exceeds the plane and both results
  // are plain copies. If the second filter fails, dst already holds maxima.
  if (!maxFilter(dst) || !minFilter(temporary.get(), step)) {
    return false;
  }
  // The in-place form subtracts its first plane from its second, so the minima go first and the
  // maxima in dst second. Swapping them would saturate the differences to 0. The scale factor 0
  // leaves the result unscaled.
  return Ok((i->*sub)(temporary.get(), step, dst, ds, Size(w, h), 0));
}

} // namespace

// The lambdas run the two filters above with the same source and window; the minimum is given the
// temporary plane's step instead of ds.
bool BufferToolsIPP::FilterRange8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& n, const int32_t& ss,
                                   const int32_t& ds)
{
  return RangeFilter(
      &API_IPPI::ippiSub_8u_C1IRSfs, src, dst, w, h, ds,
      [&](uint8_t* out) { return FilterMax8u(src, out, w, h, n, ss, ds); },
      [&](uint8_t* out, int32_t step) { return FilterMin8u(src, out, w, h, n, ss, step); });
}

bool BufferToolsIPP::FilterRange16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                    const int32_t& h, const int32_t& n, const int32_t& ss,
                                    const int32_t& ds)
{
  return RangeFilter(
      &API_IPPI::ippiSub_16u_C1IRSfs, src, dst, w, h, ds,
      [&](uint16_t* out) { return FilterMax16u(src, out, w, h, n, ss, ds); },
      [&](uint16_t* out, int32_t step) { return FilterMin16u(src, out, w, h, n, ss, step); });
}

namespace {

// Convolution: the interior by the library, the frame copied by the instance. U is the sample
// type the frame is copied as (signed planes move as unsigned words).
template <class U, class T, class Entry>
bool ConvolvePlane(BufferToolsIPP& tools, Entry entry, const T* src, T* dst, int32_t w, int32_t h,
                   const int32_t* kernel, int32_t kw, int32_t kh, int32_t divisor, int32_t ax,
                   int32_t ay, int32_t ss, int32_t ds)
{
  API_IPPI* i = Ippi();
  // A zero divisor is turned away here along with null pointers and in-place calls, before any
  // sample is touched.
  if (i == nullptr || src == nullptr || dst == nullptr || kernel == nullptr || divisor == 0 ||
      src == dst) {
    return false;
  }
  // The copy helpers exist for unsigned samples; equal width means the reinterpreted bits arrive
  // unchanged.
  const auto* from = reinterpret_cast<const U*>(src);
  auto* to = reinterpret_cast<U*>(dst);
  // A kernel that does not fit, or has no extent, leaves no interior, so the plane is copied as it
  // is.
  if (kw > w || kh > h || kw < 1 || kh < 1) {
    return CopyPlane(tools, from, to, w, h, ss, ds);
  }
  // The same margins place the interior and bound the frame. They have to add up to kw - 1 and kh
  // - 1, so that interior and frame meet without gap or overlap.
  const FrameMargins m = KernelMargins(kw, kh, ax, ay);
  // Offset takes the row before the column, hence top before left. The anchor, in contrast, is
  // built from the right and bottom margins; with equal margins the two pairs agree, so an
  // exchange would show only with an off-centre kernel.
  const IppStatus status = (i->*entry)(
      Offset(src, ss, m.top, m.left), ss, Offset(dst, ds, m.top, m.left), ds,
      Size(w - kw + 1, h - kh + 1), kernel, Size(kw, kh), IppiPoint{m.right, m.bottom}, divisor);
  if (!Ok(status)) {
    return false;
  }
  return CopyFrame(tools, from, to, w, h, m.left, m.right, m.top, m.bottom, ss, ds);
}

} // namespace

bool BufferToolsIPP::Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                const int32_t& h, const int32_t* kernel, const int32_t& kw,
                                const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                const int32_t& ay, const int32_t& ss, const int32_t& ds)
{
  return ConvolvePlane<uint8_t>(*this, &API_IPPI::ippiFilter_8u_C1R, src, dst, w, h, kernel, kw, kh,
                                divisor, ax, ay, ss, ds);
}

bool BufferToolsIPP::Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& ss, const int32_t& ds)
{
  return ConvolvePlane<uint16_t>(*this, &API_IPPI::ippiFilter_16u_C1R, src, dst, w, h, kernel, kw,
                                 kh, divisor, ax, ay, ss, ds);
}

// The entry is the signed one, so the filtering works on signed samples; uint16_t concerns just
// the copying of plane or frame.
bool BufferToolsIPP::Convolve16s(const int16_t* src, int16_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& ss, const int32_t& ds)
{
  return ConvolvePlane<uint16_t>(*this, &API_IPPI::ippiFilter_16s_C1R, src, dst, w, h, kernel, kw,
                                 kh, divisor, ax, ay, ss, ds);
}

// Has its own body because the copy helpers have no float overload and the library's float filter
// takes no divisor; the kernel must be scaled beforehand if that is wanted.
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
    // The whole-plane case goes through the library's float copy, and its status becomes the
    // result.
    return Ok(i->ippiCopy_32f_C1R(src, ss, dst, ds, Size(w, h)));
  }
  // Counted in samples here. For the byte-wise frame copy the horizontal margins grow fourfold, a
  // left margin of 1 becoming 4 bytes, while top and bottom still count rows.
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
// Copies three plane pointers in opposite order and leaves the samples where they are. The array
// is returned by value, so it needs no storage from the caller.
template <class P>
std::array<P, 3> Reversed(const P* planes)
{
  return {planes[2], planes[1], planes[0]};
}
} // namespace

namespace {

// The colour domain's call, or the portable body when the domain is missing.
template <class Call, class Generic>
bool ColourPlanes(const void* src, const void* dst, Call call, Generic generic)
{
  // src and dst are the callers' arrays of plane pointers, or a single plane, passed as void
  // pointers because they are merely compared with null.
  API_IPPCC* c = Ippcc();
  // The portable body is chosen before the null test, so its own argument handling applies in that
  // case.
  if (c == nullptr) {
    return generic();
  }
  // Must come before call: the HLS lambdas read the three plane pointers out of src or dst.
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  return Ok(call(*c));
}

} // namespace

// The fall-back names BufferToolsGeneric explicitly; an unqualified call would land in this method
// again and recurse without end. The other colour conversions do the same.
bool BufferToolsIPP::RgbToYuv(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                              const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ColourPlanes(
      src, dst, [&](API_IPPCC& c) { return c.ippiRGBToYUV_8u_P3R(src, ss, dst, ds, Size(w, h)); },
      [&] { return BufferToolsGeneric::RgbToYuv(src, dst, w, h, ss, ds); });
}

bool BufferToolsIPP::YuvToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                              const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ColourPlanes(
      src, dst, [&](API_IPPCC& c) { return c.ippiYUVToRGB_8u_P3R(src, ss, dst, ds, Size(w, h)); },
      [&] { return BufferToolsGeneric::YuvToRgb(src, dst, w, h, ss, ds); });
}

bool BufferToolsIPP::RgbToHls(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                              const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ColourPlanes(
      src, dst,
      [&](API_IPPCC& c) {
        // The temporary array lives until the end of the full expression, so its data() pointer is
        // valid throughout the library call.
        return c.ippiBGRToHLS_8u_P3R(Reversed(src).data(), ss, dst, ds, Size(w, h));
      },
      [&] { return BufferToolsGeneric::RgbToHls(src, dst, w, h, ss, ds); });
}

bool BufferToolsIPP::HlsToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                              const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ColourPlanes(
      src, dst,
      [&](API_IPPCC& c) {
        // Here the destination is reversed: the library's first output plane, blue, is written to
        // dst[2], and red to dst[0].
        return c.ippiHLSToBGR_8u_P3R(src, ss, Reversed(dst).data(), ds, Size(w, h));
      },
      [&] { return BufferToolsGeneric::HlsToRgb(src, dst, w, h, ss, ds); });
}

bool BufferToolsIPP::RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  API_IPPJ* j = Ippj();
  // Grey conversion belongs to the JPEG domain, not the colour domain. Without it the choice falls
  // on the packed kernel or the portable one, depending on the processor.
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
  // Failure is reported as -1, since 0 is a valid count.
  if (i == nullptr || src == nullptr) {
    return -1;
  }
  // Clamping precedes the casts to Ipp8u, which would wrap instead: a high of 300 has to mean 255,
  // not 44.
  const int32_t lo = low < 0 ? 0 : low;
  const int32_t hi = high > 255 ? 255 : high;
  // Also catches ranges wholly outside 0 to 255. Low 300 with high 400 gives 300 and 255, and a
  // high of -1 lies below the clamped low. Past this test both bounds fit a byte.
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

namespace {

// Returns 0 on failure as well as for a plane of zeros, so the result alone does not tell the two
// apart.
template <class T, class Entry>
float MeanOf(Entry entry, const T* src, int32_t w, int32_t h, int32_t stride)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr) {
    return 0.0f;
  }
  // The library delivers a double; it is narrowed to float on return.
  double mean = 0.0;
  if (!Ok((i->*entry)(src, stride, Size(w, h), &mean))) {
    return 0.0f;
  }
  return static_cast<float>(mean);
}

// Mean and deviation come from the vision domain, so this works independently of the main one.
// generic supplies the whole answer when that domain is missing.
template <class T, class Entry, class Generic>
bool MeanStdDevOf(Entry entry, const T* src, int32_t w, int32_t h, float& mean, float& stdDev,
                  int32_t stride, Generic generic)
{
  API_IPPCV* c = Ippcv();
  if (c == nullptr) {
    return generic();
  }
  // Cleared before the remaining checks, so a failed call leaves both outputs at 0 rather than at
  // the caller's old values.
  mean = 0.0f;
  stdDev = 0.0f;
  if (src == nullptr) {
    return false;
  }
  // The library writes to doubles, while the caller's outputs are floats; they are set once the
  // status is known to be good.
  double m = 0.0;
  double s = 0.0;
  if (!Ok((c->*entry)(src, stride, Size(w, h), &m, &s))) {
    return false;
  }
  mean = static_cast<float>(m);
  stdDev = static_cast<float>(s);
  return true;
}

// One library statistic written through its output pointers.
template <class T, class Entry, class... Out>
bool StatisticOf(Entry entry, const T* src, int32_t w, int32_t h, int32_t stride, Out*... out)
{
  API_IPPI* i = Ippi();
  // When refused here the outputs keep the values they had; they are not cleared as in
  // MeanStdDevOf.
  if (i == nullptr || src == nullptr) {
    return false;
  }
  // The pack expands to one pointer for a minimum or maximum and to two for the combined form, in
  // the order the library expects them.
  return Ok((i->*entry)(src, stride, Size(w, h), out...));
}

// cap is the number of levels for the full sample range, one more than the number of sample
// values. hist must have room for one count less than the levels finally used.
template <class T, class Entry>
bool HistogramOf(Entry entry, uint32_t cap, const T* src, int32_t w, int32_t h, int32_t stride,
                 int32_t* hist, int32_t bins)
{
  API_IPPI* i = Ippi();
  if (i == nullptr || src == nullptr || hist == nullptr) {
    return false;
  }
  // n bins need n + 1 bounds, so 256 bins use 257 levels. Adding in unsigned arithmetic avoids
  // signed overflow for the largest bins value, and -1 becomes 0.
  uint32_t levels = static_cast<uint32_t>(bins) + 1u;
  // Too many bins, or a negative count, select the full range. With 300 bins on 8-bit samples the
  // levels drop from 301 to 257, and 256 counts are written; the rest of hist is left as it was.
  if (levels > cap || levels == 0u) {
    levels = cap;
  }
  return Ok(
      (i->*entry)(src, stride, Size(w, h), hist, IppSharedLevels(), static_cast<int32_t>(levels)));
}

} // namespace

float BufferToolsIPP::Mean8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                             const int32_t& stride)
{
  return MeanOf(&API_IPPI::ippiMean_8u_C1R, src, w, h, stride);
}

float BufferToolsIPP::Mean16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                              const int32_t& stride)
{
  return MeanOf(&API_IPPI::ippiMean_16u_C1R, src, w, h, stride);
}

// The lambda passes the output references straight to the portable version, which then sets them
// itself.
bool BufferToolsIPP::MeanStdDev8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                                  float& mean, float& stdDev, const int32_t& stride)
{
  return MeanStdDevOf(&API_IPPCV::ippiMean_StdDev_8u_C1R, src, w, h, mean, stdDev, stride, [&] {
    return BufferToolsGeneric::MeanStdDev8u(src, w, h, mean, stdDev, stride);
  });
}

bool BufferToolsIPP::MeanStdDev16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                                   float& mean, float& stdDev, const int32_t& stride)
{
  return MeanStdDevOf(&API_IPPCV::ippiMean_StdDev_16u_C1R, src, w, h, mean, stdDev, stride, [&] {
    return BufferToolsGeneric::MeanStdDev16u(src, w, h, mean, stdDev, stride);
  });
}

// The single-value statistics from here on pass the address of the caller's variable, so the
// library writes into it directly.
bool BufferToolsIPP::Min8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out,
                           const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMin_8u_C1R, src, w, h, stride, &out);
}

bool BufferToolsIPP::Min16u(const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out,
                            const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMin_16u_C1R, src, w, h, stride, &out);
}

bool BufferToolsIPP::Min32f(const float* src, const int32_t& w, const int32_t& h, float& out,
                            const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMin_32f_C1R, src, w, h, stride, &out);
}

bool BufferToolsIPP::Max8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out,
                           const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMax_8u_C1R, src, w, h, stride, &out);
}

bool BufferToolsIPP::Max16u(const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out,
                            const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMax_16u_C1R, src, w, h, stride, &out);
}

bool BufferToolsIPP::Max32f(const float* src, const int32_t& w, const int32_t& h, float& out,
                            const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMax_32f_C1R, src, w, h, stride, &out);
}

// The minimum pointer has to precede the maximum; both have the same type, so the compiler would
// not notice an exchange.
bool BufferToolsIPP::MinMax8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& min,
                              uint8_t& max, const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMinMax_8u_C1R, src, w, h, stride, &min, &max);
}

bool BufferToolsIPP::MinMax16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                               uint16_t& min, uint16_t& max, const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMinMax_16u_C1R, src, w, h, stride, &min, &max);
}

bool BufferToolsIPP::MinMax32f(const float* src, const int32_t& w, const int32_t& h, float& min,
                               float& max, const int32_t& stride)
{
  return StatisticOf(&API_IPPI::ippiMinMax_32f_C1R, src, w, h, stride, &min, &max);
}

// The cap of 257 levels stands for 256 sample values plus the closing bound.
bool BufferToolsIPP::Histogram8u(const uint8_t* src, const int32_t& w, const int32_t& h,
                                 const int32_t& stride, int32_t* hist, int32_t bins)
{
  return HistogramOf(&API_IPPI::ippiHistogramRange_8u_C1R, 257u, src, w, h, stride, hist, bins);
}

// The cap of 65537 uses the shared level table to its full length; a larger cap would read past
// its end.
bool BufferToolsIPP::Histogram16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                                  const int32_t& stride, int32_t* hist, int32_t bins)
{
  return HistogramOf(&API_IPPI::ippiHistogramRange_16u_C1R, 65537u, src, w, h, stride, hist, bins);
}

// Blends and the combined minimum and maximum: the packed kernels on an MMX processor, the
// portable ones otherwise.
#define VX_IPP_BLEND(name, kernel, parameters, arguments)                                          \
  bool BufferToolsIPP::name parameters                                                             \
  {                                                                                                \
    return IsMmxPresent() ? mmx::kernel(*this, VX_PACKED_ARGUMENTS arguments)                      \
                          : BufferToolsGeneric::name arguments;                                    \
  }
// Applies the macro above to a list of blends, defining one method per entry. The parenthesised
// arguments serve as they are for the portable call, while VX_PACKED_ARGUMENTS in front of them
// feeds them to the packed kernel after *this.
VX_PACKED_BLENDS(VX_IPP_BLEND)
#undef VX_IPP_BLEND

bool BufferToolsIPP::MinMax2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* minDst,
                                      uint8_t* maxDst, const int32_t& w, const int32_t& h,
                                      const int32_t& as, const int32_t& bs,
                                      const int32_t& minStride, const int32_t& maxStride)
{
  // No library domain is involved, so this works whether or not one is bound. Both branches take
  // the same planes and strides; the packed kernel is additionally given the instance.
  return IsMmxPresent() ? mmx::MinMax2Buffers8u(*this, a, b, minDst, maxDst, w, h, as, bs,
                                                minStride, maxStride)
                        : BufferToolsGeneric::MinMax2Buffers8u(a, b, minDst, maxDst, w, h, as, bs,
                                                               minStride, maxStride);
}
