// Square-window neighbourhood filters of the portable kernel set: box mean, minimum, maximum,
// median and range over an n x n window. The interior is computed; the frame the window cannot
// cover is copied from the source (filled with 0 for the range).

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// Builds ten filters, for 8-bit and 16-bit samples, from one template driven by this enum, whose
// value is a template argument, so the choice of statistic is settled at compile time. The public
// methods come from a macro and do nothing but call WindowFilter. That checks the arguments, deals
// with planes that have no interior, lets SeparableInterior or MedianInterior write the interior,
// and finishes with the frame. Interior and frame must use the same margins, or samples would be
// left unwritten or written twice. Working memory is allocated per call, so calls share no state
// through this code.
enum class WindowStatistic
{
  Box,
  Minimum,
  Maximum,
  Median,
  Range,
};

// Box, minimum, maximum and range through per-column partial results over the window's rows,
// then a run along the row; every result equals the plain n x n evaluation.
template <class T, WindowStatistic S>
void SeparableInterior(const T* src, T* dst, int32_t w, int32_t h, int32_t n, int32_t ss,
                       int32_t ds, const FrameMargins& m, std::vector<uint32_t>& colA,
                       std::vector<uint32_t>& colB)
{
  // Used as the divisor of the box mean; the other statistics ignore it.
  const uint32_t area = static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
  // The window for row y covers the n rows from y - m.top on. That stays inside the plane because
  // the top and bottom margins together make n - 1.
  for (int32_t y = m.top; y < h - m.bottom; ++y) {
    const int32_t first = y - m.top;
    for (int32_t c = 0; c < w; ++c) {
      // Seeding from the window's first row spares a neutral start value and clears what the
      // previous y left in the columns.
      const T v = RowAt(src, ss, first)[c];
      colA[c] = v; // sum or minimum
      colB[c] = v; // maximum
    }
    for (int32_t r = first + 1; r < first + n; ++r) {
      const T* row = RowAt(src, ss, r);
      for (int32_t c = 0; c < w; ++c) {
        const uint32_t v = row[c];
        if constexpr (S == WindowStatistic::Box) {
          colA[c] += v; // 32-bit sums, as designed
        } else {
          colA[c] = std::min(colA[c], v);
          colB[c] = std::max(colB[c], v);
        }
      }
    }
    T* out = RowAt(dst, ds, y);
    // Output x combines the n columns from x - m.left on: with n = 3 and a left margin of 1, x = 5
    // reads columns 4, 5 and 6.
    for (int32_t x = m.left; x < w - m.right; ++x) {
      const int32_t c0 = x - m.left;
      uint32_t a = colA[c0];
      uint32_t b = colB[c0];
      for (int32_t c = c0 + 1; c < c0 + n; ++c) {
        if constexpr (S == WindowStatistic::Box) {
          a += colA[c];
        } else {
          a = std::min(a, colA[c]);
          b = std::max(b, colB[c]);
        }
      }
      if constexpr (S == WindowStatistic::Box) {
        // The division drops the fraction: a 3 x 3 sum of 14 gives 1. For 16-bit samples the sum
        // surely fits int32_t up to n = 181, as 181 * 181 * 65535 is 2146992135; larger windows
        // can wrap.
        out[x] = static_cast<T>(kernels::Wrap32(a) / static_cast<int32_t>(area));
      } else if constexpr (S == WindowStatistic::Minimum) {
        out[x] = static_cast<T>(a);
      } else if constexpr (S == WindowStatistic::Maximum) {
        out[x] = static_cast<T>(b);
      } else {
        // The maximum is at least the minimum, so the unsigned difference cannot wrap and fits T.
        out[x] = static_cast<T>(b - a);
      }
    }
  }
}

// Three neighbouring samples of one row, kept with lo <= mid <= hi; the nine-sample median relies
// on that order.
template <class T>
struct SortedTriple
{
  T lo;
  T mid;
  T hi;
};

template <class T>
inline void CompareExchange(T& a, T& b)
{
  if (b < a) {
    std::swap(a, b);
  }
}

// The second exchange puts the largest value in c and the third orders the other two. Traced for
// 3, 2, 1: 2 3 1, then 2 1 3, then 1 2 3, so 2 is returned.
template <class T>
inline T MedianOfThree(T a, T b, T c)
{
  CompareExchange(a, b);
  CompareExchange(b, c);
  CompareExchange(a, b);
  return b;
}

// Triples of columns i, i + 1, i + 2 of one source row, each sorted ascending.
template <class T>
void SortTriples(const T* row, int32_t w, SortedTriple<T>* out)
{
  // Yields w - 2 triples, one per interior column, so out must have room for that many.
  for (int32_t i = 0; i + 2 < w; ++i) {
    T a = row[i];
    T b = row[i + 1];
    T c = row[i + 2];
    CompareExchange(a, b);
    CompareExchange(b, c);
    CompareExchange(a, b);
    out[i] = {a, b, c};
  }
}

// 3 x 3 median: each source row is sorted in triples once, when it enters the window; the
// median of nine is then the median of (largest minimum, median of medians, smallest maximum).
template <class T>
bool Median3Interior(const T* src, T* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
  // WindowFilter has already turned away planes narrower or lower than 3, so this cannot go below
  // 1 and rows 0 to 2 exist.
  const size_t count = static_cast<size_t>(w - 2);
  std::vector<SortedTriple<T>> rows[3];
  try {
    for (auto& r : rows) {
      r.resize(count);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The pointers are rotated instead of the vectors; they stay valid because the vectors are not
  // resized again.
  SortedTriple<T>* window[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
  for (int32_t r = 0; r < 3; ++r) {
    SortTriples(RowAt(src, ss, r), w, window[r]);
  }
  for (int32_t y = 1; y < h - 1; ++y) {
    T* out = RowAt(dst, ds, y);
    for (size_t i = 0; i < count; ++i) {
      const SortedTriple<T>& a = window[0][i];
      const SortedTriple<T>& b = window[1][i];
      const SortedTriple<T>& c = window[2][i];
      // With rows sorted as 1 5 9, 2 3 4 and 6 7 8, the largest minimum is 6, the median of the
      // middles 5 and the smallest maximum 4. Their median, 5, is the median of all nine.
      const T maxOfMins = std::max({a.lo, b.lo, c.lo});
      const T medOfMeds = MedianOfThree(a.mid, b.mid, c.mid);
      const T minOfMaxs = std::min({a.hi, b.hi, c.hi});
      // Triple i covers columns i to i + 2, so its result belongs to the centre column i + 1.
      out[i + 1] = MedianOfThree(maxOfMins, medOfMeds, minOfMaxs);
    }
    // The last interior row has no successor to load. With h = 5, y = 1 brings in row 3, y = 2
    // brings in row 4 and y = 3 nothing.
    if (y + 2 < h) {
      SortedTriple<T>* oldest = window[0];
      window[0] = window[1];
      window[1] = window[2];
      window[2] = oldest;
      SortTriples(RowAt(src, ss, y + 2), w, window[2]);
    }
  }
  return true;
}

// Wirth's selection of the element of rank k, in place.
template <class T>
T SelectRank(T* a, int32_t count, int32_t k)
{
  int32_t lo = 0;
  int32_t hi = count - 1;
  while (lo < hi) {
    // Taken by value, since the swaps below may move another element into a[k].
    const T pivot = a[k];
    int32_t i = lo;
    int32_t j = hi;
    do {
      // Neither scan needs a bounds test: the pivot, or an element already swapped, stops it
      // within lo to hi.
      while (a[i] < pivot) {
        ++i;
      }
      while (pivot < a[j]) {
        --j;
      }
      // Equal elements are swapped as well, so both indices advance and the loop ends even when
      // the samples are all alike.
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Now lo to j holds nothing above the pivot and i to hi nothing below it. The side containing
    // k is kept; if k lies between j and i, both tests apply, lo passes hi and a[k] is final.
    if (j < k) {
      lo = i;
    }
    if (k < i) {
      hi = j;
    }
  }
  return a[k];
}

template <class T>
bool MedianInterior(const T* src, T* dst, int32_t w, int32_t h, int32_t n, int32_t ss, int32_t ds,
                    const FrameMargins& m)
{
  if (n == 3) {
    return Median3Interior(src, dst, w, h, ss, ds);
  }
  // Computed in 64 bits so that an oversized window is refused rather than overflowing: n = 46340
  // still fits int32_t, 46341 does not.
  const int64_t area = static_cast<int64_t>(n) * n;
  if (area > INT32_MAX) {
    return false;
  }
  const int32_t count = static_cast<int32_t>(area);
  std::vector<T> scratch;
  try {
    scratch.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // For odd n this is the true middle, rank 12 of 25 for n = 5. For even n it is the upper of the
  // two middle values, rank 8 of 16 for n = 4.
  const int32_t rank = count >> 1;
  for (int32_t y = m.top; y < h - m.bottom; ++y) {
    T* out = RowAt(dst, ds, y);
    for (int32_t x = m.left; x < w - m.right; ++x) {
      T* p = scratch.data();
      // The scratch is refilled for each pixel because SelectRank reorders it.
      for (int32_t r = y - m.top; r <= y + m.bottom; ++r) {
        const T* row = RowAt(src, ss, r) + (x - m.left);
        p = std::copy(row, row + n, p);
      }
      out[x] = SelectRank(scratch.data(), count, rank);
    }
  }
  return true;
}

template <class T, WindowStatistic S>
bool WindowFilter(BufferTools& tools, const T* src, T* dst, int32_t w, int32_t h, int32_t n,
                  int32_t ss, int32_t ds)
{
  // Filtering in place is refused: later windows would read samples that are already results.
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
    return false;
  }
  // Planes smaller than the window have no interior.
  if (w < n || h < n || n < 2) {
    // A window of one sample has range 0 and equals its own mean, minimum, maximum and median, so
    // n = 1 fits this branch too.
    if constexpr (S == WindowStatistic::Range) {
      kernels::PlaneSet(tools, dst, w, h, T(0), ds);
    } else {
      kernels::PlaneCopy(tools, src, dst, w, h, ss, ds);
    }
    return true;
  }
  const FrameMargins m = WindowMargins(n, n);
  if constexpr (S == WindowStatistic::Median) {
    // A failed allocation ends the call before any part of dst is written.
    if (!MedianInterior(src, dst, w, h, n, ss, ds, m)) {
      return false;
    }
  } else {
    std::vector<uint32_t> colA;
    std::vector<uint32_t> colB;
    try {
      // One entry per plane column, frame columns included, because the outermost windows reach
      // the plane's edges.
      colA.resize(static_cast<size_t>(w));
      colB.resize(static_cast<size_t>(w));
    } catch (const std::bad_alloc&) {
      return false;
    }
    SeparableInterior<T, S>(src, dst, w, h, n, ss, ds, m, colA, colB);
  }
  if constexpr (S == WindowStatistic::Range) {
    kernels::FrameSet(tools, dst, w, h, m.left, m.right, m.top, m.bottom, T(0), ds);
  } else {
    kernels::FrameCopy(tools, src, dst, w, h, m.left, m.right, m.top, m.bottom, ss, ds);
  }
  return true;
}

} // namespace

// Stamps out one public method; the statistic is given without its enum prefix, which the macro
// adds.
#define VX_WINDOW_FILTER(name, T, statistic)                                                       \
  bool BufferToolsGeneric::name(const T* src, T* dst, const int32_t& w, const int32_t& h,          \
                                const int32_t& n, const int32_t& ss, const int32_t& ds)            \
  {                                                                                                \
    return WindowFilter<T, WindowStatistic::statistic>(*this, src, dst, w, h, n, ss, ds);          \
  }

VX_WINDOW_FILTER(FilterBox8u, uint8_t, Box)
VX_WINDOW_FILTER(FilterBox16u, uint16_t, Box)
VX_WINDOW_FILTER(FilterMin8u, uint8_t, Minimum)
VX_WINDOW_FILTER(FilterMin16u, uint16_t, Minimum)
VX_WINDOW_FILTER(FilterMax8u, uint8_t, Maximum)
VX_WINDOW_FILTER(FilterMax16u, uint16_t, Maximum)
VX_WINDOW_FILTER(FilterMedian8u, uint8_t, Median)
VX_WINDOW_FILTER(FilterMedian16u, uint16_t, Median)
VX_WINDOW_FILTER(FilterRange8u, uint8_t, Range)
VX_WINDOW_FILTER(FilterRange16u, uint16_t, Range)

#undef VX_WINDOW_FILTER
