// Mirror, quarter-turn rotation and mirrored border frames of the portable kernel set.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// Flips, turns and frames 8-bit and 16-bit planes. The member functions generated at the end
// forward to the templates Mirror, Rotate and MirrorBorder, which check pointers, sizes and
// strides before the first write; the loops beneath them rely on those checks. Mirror picks one of
// three loops by axis, and a half turn is handed to Mirror as a flip on both axes. A zero axis or
// zero turns becomes a plain plane copy. Equal source and destination pointers select the in-place
// form of a flip, while quarter turns refuse them.
enum MirrorAxis : int32_t
{
  kAxisNone = 0,
  kAxisLeftRight = 1,
  kAxisTopBottom = 2,
  kAxisBoth = 3,
};

// In place, each row is reversed on its own; otherwise samples are written from the right end of
// the output row backwards. The copying form needs planes that do not partly overlap, since it
// would read samples it had already replaced.
template <class T>
void MirrorLeftRight(const T* src, T* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  if (src == dst) {
    for (int32_t y = 0; y < h; ++y) {
      T* row = RowAt(dst, ss, y);
      std::reverse(row, row + w);
    }
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    const T* in = RowAt(src, ss, y);
    T* out = RowAt(dst, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      // With w = 5, in[0] lands in out[4], in[2] stays in the middle and in[4] lands in out[0].
      out[w - 1 - x] = in[x];
    }
  }
}

// In place, row y trades places with row h - 1 - y, so no spare row buffer is needed; otherwise
// whole rows are copied in reverse order.
template <class T>
void MirrorTopBottom(const T* src, T* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  const size_t bytes = static_cast<size_t>(w) * sizeof(T);
  if (src == dst) {
    // Stopping at h / 2 matters, because going on would swap every pair back. With h = 5, rows 0
    // and 4 and rows 1 and 3 change places and row 2 stays.
    for (int32_t y = 0; y < h / 2; ++y) {
      std::swap_ranges(RowAt(dst, ss, y), RowAt(dst, ss, y) + w, RowAt(dst, ss, h - 1 - y));
    }
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    std::memmove(RowAt(dst, ds, h - 1 - y), RowAt(src, ss, y), bytes);
  }
}

// Flipping both axes is a half turn: sample (x, y) goes to (w - 1 - x, h - 1 - y).
template <class T>
void MirrorBoth(const T* src, T* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  if (src == dst) {
    // Each sample of a row's left half swaps with its opposite; an odd width's middle column
    // is reversed top to bottom, so the result equals the copying form.
    for (int32_t y = 0; y < h; ++y) {
      T* row = RowAt(dst, ss, y);
      T* opposite = RowAt(dst, ss, h - 1 - y);
      // The partner of a left-half sample lies in the right half, so visiting all rows but only x
      // < w / 2 touches each pair once. With h = 3, row 1 is its own opposite and is simply
      // reversed.
      for (int32_t x = 0; x < w / 2; ++x) {
        std::swap(row[x], opposite[w - 1 - x]);
      }
    }
    // The middle column maps onto itself, so here only half of the rows may be visited. With w = 3
    // and h = 3, mid is 1, rows 0 and 2 swap in that column and the centre sample stays.
    if (w % 2 == 1) {
      const int32_t mid = w / 2;
      for (int32_t y = 0; y < h / 2; ++y) {
        std::swap(RowAt(dst, ss, y)[mid], RowAt(dst, ss, h - 1 - y)[mid]);
      }
    }
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    const T* in = RowAt(src, ss, y);
    T* out = RowAt(dst, ds, h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      out[w - 1 - x] = in[x];
    }
  }
}

// Refuses a bad axis, a null pointer or an unfitting stride with false and leaves dst unwritten.
template <class T>
bool Mirror(BufferTools& tools, const T* src, T* dst, int32_t w, int32_t h, int32_t axis,
            int32_t ss, int32_t ds)
{
  if (axis < kAxisNone || axis > kAxisBoth) {
    return false;
  }
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
    return false;
  }
  // Stands before the emptiness check, so for an empty plane the result of an axis-free call is
  // whatever PlaneCopy reports, while a real flip of an empty plane returns false.
  if (axis == kAxisNone) {
    return kernels::PlaneCopy(tools, src, dst, w, h, ss, ds);
  }
  if (w <= 0 || h <= 0) {
    return false;
  }
  // In place, rows are addressed by the source stride (both describe the same plane).
  switch (axis) {
  case kAxisLeftRight:
    MirrorLeftRight(src, dst, w, h, ss, ds);
    break;
  case kAxisTopBottom:
    MirrorTopBottom(src, dst, w, h, ss, ds);
    break;
  // The range check above leaves only kAxisBoth for this branch.
  default:
    MirrorBoth(src, dst, w, h, ss, ds);
    break;
  }
  return true;
}

// Counts quarter turns counter-clockwise, from 0 to 3; other values, negative ones included, are
// refused rather than reduced modulo 4.
template <class T>
bool Rotate(BufferTools& tools, const T* src, T* dst, int32_t w, int32_t h, int32_t turns,
            int32_t ss, int32_t ds)
{
  switch (turns) {
  case 0:
    if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
      return false;
    }
    return src != nullptr && dst != nullptr && kernels::PlaneCopy(tools, src, dst, w, h, ss, ds);
  case 2:
    return Mirror(tools, src, dst, w, h, kAxisBoth, ss, ds);
  case 1:
  case 3:
    break;
  default:
    return false;
  }
  // A quarter turn cannot run in place here: writes land on positions whose samples have not been
  // read yet.
  if (src == nullptr || dst == nullptr || src == dst || w <= 0 || h <= 0) {
    return false;
  }
  // The turned plane is h samples wide and w rows high.
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(h, w, ds)) {
    return false;
  }
  // Source rows become destination columns. With w = 3 and h = 2, the top-left sample goes to row
  // 2, column 0 for one turn, and to row 0, column 1 for three turns.
  for (int32_t i = 0; i < h; ++i) {
    const T* in = RowAt(src, ss, i);
    for (int32_t j = 0; j < w; ++j) {
      if (turns == 1) {
        RowAt(dst, ds, w - 1 - j)[i] = in[j]; // counter-clockwise
      } else {
        RowAt(dst, ds, j)[h - 1 - i] = in[j]; // clockwise
      }
    }
  }
  return true;
}

// Side strips of the border use Columns, the top and bottom strips use Rows, and the corners use
// Both.
enum class BlockMirror
{
  Columns, // each row reversed
  Rows,    // row order reversed
  Both,
};

// Copies a w x h block from (sx, sy) of the source to (dx, dy) of the destination, mirrored as
// asked when `mirror` is set.
template <class T>
void CopyBlock(const T* src, T* dst, int32_t ss, int32_t ds, int32_t sx, int32_t sy, int32_t dx,
               int32_t dy, int32_t w, int32_t h, bool mirror, BlockMirror form)
{
  // With `mirror` off both flags are false, whatever the form, and the block is copied as it
  // stands.
  const bool reverseColumns = mirror && form != BlockMirror::Rows;
  const bool reverseRows = mirror && form != BlockMirror::Columns;
  for (int32_t y = 0; y < h; ++y) {
    const T* in = RowAt(src, ss, sy + (reverseRows ? h - 1 - y : y)) + sx;
    T* out = RowAt(dst, ds, dy + y) + dx;
    for (int32_t x = 0; x < w; ++x) {
      out[x] = in[reverseColumns ? w - 1 - x : x];
    }
  }
}

// Fills only the frame; w and h include it, and the interior of dst is not written. Blocks are
// read from the interior and written to the frame, so a call with the same plane and stride on
// both sides does not read what it has written.
template <class T>
bool MirrorBorder(const T* src, T* dst, int32_t w, int32_t h, int32_t left, int32_t right,
                  int32_t top, int32_t bottom, bool mirror, int32_t ss, int32_t ds)
{
  // Negative widths count as no border. The sums below are taken in 64 bits so that huge widths
  // cannot overflow past the check.
  const int64_t L = std::max(left, 0);
  const int64_t R = std::max(right, 0);
  const int64_t T_ = std::max(top, 0);
  const int64_t B = std::max(bottom, 0);
  // Every source block must lie inside the interior.
  if (h < T_ + B + std::max(T_, B) || w < L + R + std::max(L, R)) {
    // With left 3 and right 5 the width must be at least 13: the interior is then columns 3 to 7,
    // just enough for the 5 columns that the right side reads.
    return false;
  }
  if (src == nullptr || dst == nullptr) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
    return false;
  }
  const int32_t l = static_cast<int32_t>(L);
  const int32_t r = static_cast<int32_t>(R);
  const int32_t t = static_cast<int32_t>(T_);
  const int32_t b = static_cast<int32_t>(B);
  const int32_t innerW = w - l - r;
  const int32_t innerH = h - t - b;
  // With l = 2, mirrored, column 0 takes source column 3 and column 1 takes column 2, so the edge
  // sample is repeated. Unmirrored, they take columns 2 and 3. A zero width makes the call do
  // nothing.
  CopyBlock(src, dst, ss, ds, l, t, 0, t, l, innerH, mirror, BlockMirror::Columns);
  // Reads the last r interior columns. With w = 10 and r = 2, these are 6 and 7, and mirrored they
  // land in columns 9 and 8.
  CopyBlock(src, dst, ss, ds, w - 2 * r, t, w - r, t, r, innerH, mirror, BlockMirror::Columns);
  CopyBlock(src, dst, ss, ds, l, t, l, 0, innerW, t, mirror, BlockMirror::Rows);
  CopyBlock(src, dst, ss, ds, l, h - 2 * b, l, h - b, innerW, b, mirror, BlockMirror::Rows);
  // Corners come straight from the interior's corners and not from the strips filled above, so the
  // eight copies do not depend on their order.
  CopyBlock(src, dst, ss, ds, l, t, 0, 0, l, t, mirror, BlockMirror::Both);
  CopyBlock(src, dst, ss, ds, w - 2 * r, t, w - r, 0, r, t, mirror, BlockMirror::Both);
  CopyBlock(src, dst, ss, ds, l, h - 2 * b, 0, h - b, l, b, mirror, BlockMirror::Both);
  CopyBlock(src, dst, ss, ds, w - 2 * r, h - 2 * b, w - r, h - b, r, b, mirror, BlockMirror::Both);
  return true;
}

} // namespace

// Defines the three members for one sample type. The border's mirror flag arrives as a byte, and
// any non-zero value switches mirroring on.
#define VX_GEOMETRY(suffix, T)                                                                     \
  bool BufferToolsGeneric::Mirror##suffix(const T* src, T* dst, const int32_t& w,                  \
                                          const int32_t& h, const int32_t& axis,                   \
                                          const int32_t& ss, const int32_t& ds)                    \
  {                                                                                                \
    return Mirror(*this, src, dst, w, h, axis, ss, ds);                                            \
  }                                                                                                \
  bool BufferToolsGeneric::Rotate##suffix(const T* src, T* dst, const int32_t& w,                  \
                                          const int32_t& h, const int32_t& turns,                  \
                                          const int32_t& ss, const int32_t& ds)                    \
  {                                                                                                \
    return Rotate(*this, src, dst, w, h, turns, ss, ds);                                           \
  }                                                                                                \
  bool BufferToolsGeneric::MirrorBorder##suffix(                                                   \
      const T* src, T* dst, const int32_t& w, const int32_t& h, const int32_t& left,               \
      const int32_t& right, const int32_t& top, const int32_t& bottom, const uint8_t& mirror,      \
      const int32_t& ss, const int32_t& ds)                                                        \
  {                                                                                                \
    return MirrorBorder(src, dst, w, h, left, right, top, bottom, mirror != 0, ss, ds);            \
  }

VX_GEOMETRY(8u, uint8_t)
VX_GEOMETRY(16u, uint16_t)

#undef VX_GEOMETRY
