// Whole-plane copy and fill, border-frame copy and fill, and the margin rules of the window and
// kernel operations.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;
using kernels::StrideFits;

// The result of a copy that has nothing to move: false for null planes or short strides, true
// for the same address or an empty plane; no value when the samples must be copied.
template <class T>
std::optional<bool> CopyShortcut(const T* src, const T* dst, int32_t w, int32_t h, int32_t ss,
                                 int32_t ds)
{
  // The order of the tests decides the result: null planes fail first, then a copy onto the same
  // address succeeds before the strides are looked at.
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  if (static_cast<const void*>(src) == static_cast<const void*>(dst)) {
    return true;
  }
  if (!StrideFits<T>(w, h, ss) || !StrideFits<T>(w, h, ds)) {
    return false;
  }
  // Past this test w and h are both positive, so callers can convert them to size_t without a
  // negative value turning huge.
  if (w <= 0 || h <= 0) {
    return true;
  }
  return std::nullopt;
}

// Moves only the w samples of each row; when a stride is wider than the row, the destination bytes
// between rows keep their content.
template <class T>
bool CopyPlane(const T* src, T* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  // The condition tests whether a result is present, not whether it is true, so a failure also
  // returns here.
  if (const std::optional<bool> done = CopyShortcut(src, dst, w, h, ss, ds)) {
    return *done;
  }
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(T);
  // With no gap in either plane the rows form one block, moved in a single call: 100 samples of 16
  // bits need both strides to be 200. If only one plane has gaps, the row loop is required.
  if (static_cast<size_t>(ss) == rowBytes && static_cast<size_t>(ds) == rowBytes) {
    std::memmove(dst, src, rowBytes * static_cast<size_t>(h));
    return true;
  }
  for (int32_t y = 0; y < h; ++y) {
    std::memmove(RowAt(dst, ds, y), RowAt(src, ss, y), rowBytes);
  }
  return true;
}

// The count is in samples, not bytes.
template <class T>
void FillRun(T* dst, size_t count, T value)
{
  // memset repeats a single byte, so it suits one-byte samples only; a 16-bit 0x1234 would come
  // out as 0x3434.
  if constexpr (sizeof(T) == 1) {
    std::memset(dst, value, count);
  } else {
    std::fill_n(dst, count, value);
  }
}

// The same for the fills: false for a null plane or a short stride, true for an empty plane.
template <class T>
std::optional<bool> SetShortcut(const T* dst, int32_t w, int32_t h, int32_t stride)
{
  if (dst == nullptr) {
    return false;
  }
  if (!StrideFits<T>(w, h, stride)) {
    return false;
  }
  if (w <= 0 || h <= 0) {
    return true;
  }
  return std::nullopt;
}

// Takes value as a copy, so a caller's reference into the plane itself cannot change the fill
// midway.
template <class T>
bool SetPlane(T* dst, int32_t w, int32_t h, T value, int32_t stride)
{
  if (const std::optional<bool> done = SetShortcut(dst, w, h, stride)) {
    return *done;
  }
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(T);
  if (static_cast<size_t>(stride) == rowBytes) {
    // Both factors are widened before multiplying, because w * h may exceed 32 bits on a large
    // plane.
    FillRun(dst, static_cast<size_t>(w) * static_cast<size_t>(h), value);
    return true;
  }
  for (int32_t y = 0; y < h; ++y) {
    FillRun(RowAt(dst, stride, y), static_cast<size_t>(w), value);
  }
  return true;
}

// Margins clamped to the plane (negative ones count as 0); true when the frame covers the whole
// plane, so that the whole-plane operation is done instead.
bool ClampFrame(int32_t w, int32_t h, int32_t& left, int32_t& right, int32_t& top, int32_t& bottom)
{
  // The margins are references, so callers go on with the clamped values. std::clamp needs its
  // lower bound not above the upper one, so w and h must not be negative; the shortcut tests in
  // the callers ensure that.
  left = std::clamp(left, 0, w);
  right = std::clamp(right, 0, w);
  top = std::clamp(top, 0, h);
  bottom = std::clamp(bottom, 0, h);
  // Margins that just meet already leave no interior: with w = 10, left 4 and right 6 count as
  // full cover.
  return top + bottom >= h || left + right >= w;
}

// Copies the border and leaves the destination's interior alone, so an operation such as Convolve
// can write its results first and have the frame added afterwards.
template <class T>
bool CopyFrame(const T* src, T* dst, int32_t w, int32_t h, int32_t left, int32_t right, int32_t top,
               int32_t bottom, int32_t ss, int32_t ds)
{
  if (const std::optional<bool> done = CopyShortcut(src, dst, w, h, ss, ds)) {
    return *done;
  }
  // Beyond this point left + right < w and top + bottom < h, so the two side runs of a row never
  // overlap.
  if (ClampFrame(w, h, left, right, top, bottom)) {
    return CopyPlane(src, dst, w, h, ss, ds);
  }
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(T);
  for (int32_t y = 0; y < h; ++y) {
    const T* s = RowAt(src, ss, y);
    T* d = RowAt(dst, ds, y);
    // Border rows are moved whole: with h = 10, top 2 and bottom 3 these are rows 0, 1, 7, 8 and
    // 9.
    if (y < top || y >= h - bottom) {
      std::memmove(d, s, rowBytes);
      continue;
    }
    std::memmove(d, s, static_cast<size_t>(left) * sizeof(T));
    // The right run starts at sample w - right, so w = 10 and right = 3 move samples 7 to 9. A
    // margin of 0 moves nothing.
    std::memmove(d + (w - right), s + (w - right), static_cast<size_t>(right) * sizeof(T));
  }
  return true;
}

// Fill counterpart of CopyFrame with the same row split; interior samples are not written.
template <class T>
bool SetFrame(T* dst, int32_t w, int32_t h, int32_t left, int32_t right, int32_t top,
              int32_t bottom, T value, int32_t stride)
{
  if (const std::optional<bool> done = SetShortcut(dst, w, h, stride)) {
    return *done;
  }
  // A frame without an interior goes to SetPlane, which can fill a gapless plane in one run.
  if (ClampFrame(w, h, left, right, top, bottom)) {
    return SetPlane(dst, w, h, value, stride);
  }
  for (int32_t y = 0; y < h; ++y) {
    T* d = RowAt(dst, stride, y);
    if (y < top || y >= h - bottom) {
      FillRun(d, static_cast<size_t>(w), value);
      continue;
    }
    FillRun(d, static_cast<size_t>(left), value);
    FillRun(d + (w - right), static_cast<size_t>(right), value);
  }
  return true;
}

} // namespace

namespace velor::imaging {

// Left and right add up to width - 1, the window without its own sample. An even size puts the
// extra sample on the right and bottom: width 4 gives left 1 and right 2, width 5 gives 2 and 2.
FrameMargins WindowMargins(int32_t width, int32_t height)
{
  FrameMargins m;
  m.left = width - (width >> 1) - 1;
  m.right = width >> 1;
  m.top = height - (height >> 1) - 1;
  m.bottom = height >> 1;
  return m;
}

// An anchor inside the kernel becomes the left or top margin: width 5 with anchorX 1 gives right 3
// and left 1. An anchor outside the range selects the WindowMargins split, for each axis
// separately.
FrameMargins KernelMargins(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY)
{
  FrameMargins m;
  m.right = width >> 1;
  m.bottom = height >> 1;
  if (anchorX >= 0 && anchorX < width) {
    m.right = width - anchorX - 1;
  }
  if (anchorY >= 0 && anchorY < height) {
    m.bottom = height - anchorY - 1;
  }
  // Derived from the right margin so that both sum to width - 1; Convolve's w - kw + 1 outputs per
  // row then fill exactly the space between them.
  m.left = width - m.right - 1;
  m.top = height - m.bottom - 1;
  return m;
}

// Convolve takes this path for float planes when the kernel is larger than the plane or has a size
// below 1.
bool CopyPlane32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                  const int32_t& ss, const int32_t& ds)
{
  return CopyPlane(src, dst, w, h, ss, ds);
}

// For float planes Convolve calls this last, after the interior results are in place.
bool CopyBorder32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                   const int32_t& left, const int32_t& right, const int32_t& top,
                   const int32_t& bottom, const int32_t& ss, const int32_t& ds)
{
  return CopyFrame(src, dst, w, h, left, right, top, bottom, ss, ds);
}

} // namespace velor::imaging

bool BufferToolsGeneric::Set8u(uint8_t* dst, const int32_t& w, const int32_t& h,
                               const uint8_t& value, const int32_t& stride)
{
  // T is deduced from both dst and value, so the two types must agree.
  return SetPlane(dst, w, h, value, stride);
}

// The stride is in bytes here too, so a gapless row of w samples has a stride of 2 * w.
bool BufferToolsGeneric::Set16u(uint16_t* dst, const int32_t& w, const int32_t& h,
                                const uint16_t& value, const int32_t& stride)
{
  return SetPlane(dst, w, h, value, stride);
}

bool BufferToolsGeneric::Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return CopyPlane(src, dst, w, h, ss, ds);
}

bool BufferToolsGeneric::Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return CopyPlane(src, dst, w, h, ss, ds);
}

// Margins arrive as const references but CopyFrame takes them by value, so clamping does not reach
// the caller's variables.
bool BufferToolsGeneric::CopyBorder8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                      const int32_t& h, const int32_t& left, const int32_t& right,
                                      const int32_t& top, const int32_t& bottom, const int32_t& ss,
                                      const int32_t& ds)
{
  return CopyFrame(src, dst, w, h, left, right, top, bottom, ss, ds);
}

bool BufferToolsGeneric::CopyBorder16u(const uint16_t* src, uint16_t* dst, const int32_t& w,
                                       const int32_t& h, const int32_t& left, const int32_t& right,
                                       const int32_t& top, const int32_t& bottom, const int32_t& ss,
                                       const int32_t& ds)
{
  return CopyFrame(src, dst, w, h, left, right, top, bottom, ss, ds);
}

// Oversized margins are not an error: they are clamped, and the whole plane is filled if no
// interior remains.
bool BufferToolsGeneric::SetBorder8u(uint8_t* dst, const int32_t& w, const int32_t& h,
                                     const int32_t& left, const int32_t& right, const int32_t& top,
                                     const int32_t& bottom, const uint8_t& value,
                                     const int32_t& stride)
{
  return SetFrame(dst, w, h, left, right, top, bottom, value, stride);
}

// Negative margins count as 0, so a side can be left out of the fill.
bool BufferToolsGeneric::SetBorder16u(uint16_t* dst, const int32_t& w, const int32_t& h,
                                      const int32_t& left, const int32_t& right, const int32_t& top,
                                      const int32_t& bottom, const uint16_t& value,
                                      const int32_t& stride)
{
  return SetFrame(dst, w, h, left, right, top, bottom, value, stride);
}
