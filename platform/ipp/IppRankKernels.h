#pragma once

// Row kernels of the 3 x 3 and 5 x 5 medians over a vector "lanes" type L (T the sample type,
// V the register, kCount samples per register, Load, Store, Min and Max). Included by the SSE2
// source and by the AVX2 source, each with its own lanes; everything here has internal
// linkage and uses no library templates, so code built for one instruction set never stands in
// for the other.

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppKernelRow.h"
#include "platform/ipp/IppMedianNetworks.h"

namespace {

// Scalar lanes, for the ends of rows.
template <class T>
struct Scalar
{
  static T Min(T a, T b) { return a < b ? a : b; }
  static T Max(T a, T b) { return a < b ? b : a; }
};

template <class V, class Ops>
inline void Exchange2(V& a, V& b)
{
  const V lo = Ops::Min(a, b);
  b = Ops::Max(a, b);
  a = lo;
}

template <class V, class Ops>
inline V Median3Of(V a, V b, V c)
{
  return Ops::Max(Ops::Min(a, b), Ops::Min(Ops::Max(a, b), c));
}

// The median of each window from its sorted columns (rows lo, mid, hi of w + 2 samples): the
// largest low, the smallest high and the middle of the middles bound it.
template <class L>
void Median3FromColumns(const typename L::T* lo, const typename L::T* mid, const typename L::T* hi,
                        typename L::T* out, int32_t w)
{
  using T = typename L::T;
  using V = typename L::V;
  int32_t x = 0;
  for (; x + L::kCount <= w; x += L::kCount) {
    const V l = L::Max(L::Max(L::Load(lo + x), L::Load(lo + x + 1)), L::Load(lo + x + 2));
    const V h = L::Min(L::Min(L::Load(hi + x), L::Load(hi + x + 1)), L::Load(hi + x + 2));
    const V m = Median3Of<V, L>(L::Load(mid + x), L::Load(mid + x + 1), L::Load(mid + x + 2));
    L::Store(out + x, Median3Of<V, L>(l, m, h));
  }
  using S = Scalar<T>;
  for (; x < w; ++x) {
    const T l = S::Max(S::Max(lo[x], lo[x + 1]), lo[x + 2]);
    const T h = S::Min(S::Min(hi[x], hi[x + 1]), hi[x + 2]);
    const T m = Median3Of<T, S>(mid[x], mid[x + 1], mid[x + 2]);
    out[x] = Median3Of<T, S>(l, m, h);
  }
}

// 3 x 3 with the columns sorted once per output row into `sorted` (3 rows of w + 2 samples:
// lows, middles, highs), each column serving three outputs.
template <class L>
void Median3Row(const typename L::T* origin, int32_t ss, typename L::T* out, int32_t w,
                typename L::T* sorted)
{
  using T = typename L::T;
  using V = typename L::V;
  const T* r0 = origin;
  const T* r1 = KernelRow(origin, ss, 1);
  const T* r2 = KernelRow(origin, ss, 2);
  const int32_t span = w + 2;
  T* lo = sorted;
  T* mid = sorted + span;
  T* hi = sorted + 2 * span;
  int32_t c = 0;
  for (; c + L::kCount <= span; c += L::kCount) {
    V a = L::Load(r0 + c);
    V b = L::Load(r1 + c);
    V d = L::Load(r2 + c);
    Exchange2<V, L>(a, b);
    Exchange2<V, L>(b, d);
    Exchange2<V, L>(a, b);
    L::Store(lo + c, a);
    L::Store(mid + c, b);
    L::Store(hi + c, d);
  }
  for (; c < span; ++c) {
    T a = r0[c];
    T b = r1[c];
    T d = r2[c];
    Exchange2<T, Scalar<T>>(a, b);
    Exchange2<T, Scalar<T>>(b, d);
    Exchange2<T, Scalar<T>>(a, b);
    lo[c] = a;
    mid[c] = b;
    hi[c] = d;
  }
  Median3FromColumns<L>(lo, mid, hi, out, w);
}

// Sorts a sample into a sorted pair: three sorted values.
template <class V, class Ops>
inline void Insert3(V a, V p, V q, V& lo, V& mid, V& hi)
{
  lo = Ops::Min(a, p);
  hi = Ops::Max(a, q);
  mid = Ops::Max(p, Ops::Min(a, q));
}

// Two destination rows from four source rows: the middle two rows are shared, so their sorted
// pair is made once and each outer row is inserted into it. `sorted` holds 6 rows of w + 2.
// For rows narrower than a register.
template <class L>
void Median3Pair(const typename L::T* origin, int32_t ss, typename L::T* out0, typename L::T* out1,
                 int32_t w, typename L::T* sorted)
{
  using T = typename L::T;
  using V = typename L::V;
  const T* r0 = origin;
  const T* r1 = KernelRow(origin, ss, 1);
  const T* r2 = KernelRow(origin, ss, 2);
  const T* r3 = KernelRow(origin, ss, 3);
  const int32_t span = w + 2;
  T* s[6];
  for (int32_t k = 0; k < 6; ++k) {
    s[k] = sorted + static_cast<size_t>(k) * static_cast<size_t>(span);
  }
  int32_t c = 0;
  for (; c + L::kCount <= span; c += L::kCount) {
    const V b = L::Load(r1 + c);
    const V d = L::Load(r2 + c);
    const V p = L::Min(b, d);
    const V q = L::Max(b, d);
    V lo;
    V mid;
    V hi;
    Insert3<V, L>(L::Load(r0 + c), p, q, lo, mid, hi);
    L::Store(s[0] + c, lo);
    L::Store(s[1] + c, mid);
    L::Store(s[2] + c, hi);
    Insert3<V, L>(L::Load(r3 + c), p, q, lo, mid, hi);
    L::Store(s[3] + c, lo);
    L::Store(s[4] + c, mid);
    L::Store(s[5] + c, hi);
  }
  using S = Scalar<T>;
  for (; c < span; ++c) {
    const T p = S::Min(r1[c], r2[c]);
    const T q = S::Max(r1[c], r2[c]);
    Insert3<T, S>(r0[c], p, q, s[0][c], s[1][c], s[2][c]);
    Insert3<T, S>(r3[c], p, q, s[3][c], s[4][c], s[5][c]);
  }
  Median3FromColumns<L>(s[0], s[1], s[2], out0, w);
  Median3FromColumns<L>(s[3], s[4], s[5], out1, w);
}

// One register of two destination rows from four source rows (r[0] .. r[3], from column x),
// every column sort kept in registers: the windows at x, x + 1 and x + 2 each sort their own
// columns from loads that start one and two samples on. That costs more minimum and maximum
// operations than sorting each column once into a buffer, but no stores and reloads of sorted
// rows, and the kernel is bound by those.
template <class L>
inline void Median3Registers(const typename L::T* const* r, typename L::T* out0,
                             typename L::T* out1, int32_t x)
{
  using V = typename L::V;
  V lo[2][3];
  V mid[2][3];
  V hi[2][3];
  for (int32_t k = 0; k < 3; ++k) {
    const V b = L::Load(r[1] + x + k);
    const V d = L::Load(r[2] + x + k);
    const V p = L::Min(b, d);
    const V q = L::Max(b, d);
    Insert3<V, L>(L::Load(r[0] + x + k), p, q, lo[0][k], mid[0][k], hi[0][k]);
    Insert3<V, L>(L::Load(r[3] + x + k), p, q, lo[1][k], mid[1][k], hi[1][k]);
  }
  for (int32_t o = 0; o < 2; ++o) {
    const V l = L::Max(L::Max(lo[o][0], lo[o][1]), lo[o][2]);
    const V h = L::Min(L::Min(hi[o][0], hi[o][1]), hi[o][2]);
    const V m = Median3Of<V, L>(mid[o][0], mid[o][1], mid[o][2]);
    L::Store((o == 0 ? out0 : out1) + x, Median3Of<V, L>(l, m, h));
  }
}

// The whole 3 x 3 median: pairs of destination rows, a register at a time. As each register is
// worked, the same columns of the two source rows the next pair adds are asked for: one line at
// a time, spread over the work, where a burst of requests for a whole stretch of two rows would
// queue up and stall. A row's last columns that fill no whole register are done by one more
// register ending at the row's end (the overlap is written twice, with the same values); rows
// narrower than a register, and the last row of an odd count, go through the sorted-column
// kernels in chunks whose sorted rows stay in the first-level cache. `sorted` holds 6 rows of
// Median3Chunk<T>() + 2 samples.
template <class T>
constexpr int32_t Median3Chunk()
{
  return 1024 / static_cast<int32_t>(sizeof(T));
}

// Rows at least one register wide. Ordinary stores: streaming ones, tried on destinations far
// larger than the caches, gained nothing measurable and leave the result out of the caches for
// the step that reads it next.
template <class L>
void Median3Pairs(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                  IppiSize roi)
{
  using T = typename L::T;
  // Source rows y .. y + 3 serve destination rows y and y + 1; rows y + 4 and y + 5 come next.
  for (int32_t y = 0; y + 2 <= roi.height; y += 2) {
    const T* r[4];
    for (int32_t k = 0; k < 4; ++k) {
      r[k] = KernelRow(origin, ss, y + k);
    }
    T* out0 = KernelRow(dst, ds, y);
    T* out1 = KernelRow(dst, ds, y + 1);
    // Rows y + 4 and y + 5 exist while y + 4 <= roi.height (the source has roi.height + 2).
    const T* next = y + 4 <= roi.height ? KernelRow(origin, ss, y + 4) : nullptr;
    int32_t x = 0;
    for (; x + L::kCount <= roi.width; x += L::kCount) {
      if (next != nullptr) {
        _mm_prefetch(reinterpret_cast<const char*>(next + x), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + x) + ss, _MM_HINT_T0);
      }
      Median3Registers<L>(r, out0, out1, x);
    }
    if (x < roi.width) {
      Median3Registers<L>(r, out0, out1, roi.width - L::kCount);
    }
  }
}

template <class L>
void Median3Plane(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                  IppiSize roi, typename L::T* sorted)
{
  constexpr int32_t chunk = Median3Chunk<typename L::T>();
  const int32_t pairs = roi.height & ~1;
  if (roi.width < L::kCount) {
    for (int32_t y = 0; y < pairs; y += 2) {
      Median3Pair<L>(KernelRow(origin, ss, y), ss, KernelRow(dst, ds, y), KernelRow(dst, ds, y + 1),
                     roi.width, sorted);
    }
  } else {
    Median3Pairs<L>(origin, ss, dst, ds, roi);
  }
  if (pairs != roi.height) {
    const int32_t y = roi.height - 1;
    for (int32_t x = 0; x < roi.width; x += chunk) {
      const int32_t w = roi.width - x < chunk ? roi.width - x : chunk;
      Median3Row<L>(KernelRow(origin, ss, y) + x, ss, KernelRow(dst, ds, y) + x, w, sorted);
    }
  }
}

template <class V, class Ops, size_t... I>
inline void RunMedian5(V* v, std::index_sequence<I...>)
{
  (Exchange2<V, Ops>(v[ipp::kMedian5[I].lo], v[ipp::kMedian5[I].hi]), ...);
}

template <class V, class Ops, size_t... I>
inline void RunSort5(V* v, std::index_sequence<I...>)
{
  (Exchange2<V, Ops>(v[ipp::kSort5[I].lo], v[ipp::kSort5[I].hi]), ...);
}

// 5 x 5: the five rows of the window are sorted column by column once per output row (shared
// by the five outputs each column serves), then the reduced network selects the median.
template <class L>
void Median5Row(const typename L::T* origin, int32_t ss, typename L::T* out, int32_t w,
                typename L::T* sorted)
{
  using T = typename L::T;
  const int32_t span = w + 4;
  T* s[5];
  const T* rows[5];
  for (int32_t r = 0; r < 5; ++r) {
    s[r] = sorted + static_cast<size_t>(r) * span;
    rows[r] = KernelRow(origin, ss, r);
  }
  int32_t c = 0;
  for (; c + L::kCount <= span; c += L::kCount) {
    typename L::V v[5];
    for (int32_t r = 0; r < 5; ++r) {
      v[r] = L::Load(rows[r] + c);
    }
    RunSort5<typename L::V, L>(v, std::make_index_sequence<ipp::kSort5.size()>());
    for (int32_t r = 0; r < 5; ++r) {
      L::Store(s[r] + c, v[r]);
    }
  }
  for (; c < span; ++c) {
    T v[5];
    for (int32_t r = 0; r < 5; ++r) {
      v[r] = rows[r][c];
    }
    RunSort5<T, Scalar<T>>(v, std::make_index_sequence<ipp::kSort5.size()>());
    for (int32_t r = 0; r < 5; ++r) {
      s[r][c] = v[r];
    }
  }
  int32_t x = 0;
  for (; x + L::kCount <= w; x += L::kCount) {
    typename L::V v[25];
    for (int32_t col = 0; col < 5; ++col) {
      for (int32_t r = 0; r < 5; ++r) {
        v[col * 5 + r] = L::Load(s[r] + x + col);
      }
    }
    RunMedian5<typename L::V, L>(v, std::make_index_sequence<ipp::kMedian5.size()>());
    L::Store(out + x, v[ipp::kMedian5Slot]);
  }
  for (; x < w; ++x) {
    T v[25];
    for (int32_t col = 0; col < 5; ++col) {
      for (int32_t r = 0; r < 5; ++r) {
        v[col * 5 + r] = s[r][x + col];
      }
    }
    RunMedian5<T, Scalar<T>>(v, std::make_index_sequence<ipp::kMedian5.size()>());
    out[x] = v[ipp::kMedian5Slot];
  }
}

// One row of the separable 3 x 3 minimum or maximum: the column extreme of three rows, then
// the extreme of three neighbouring columns. `column` holds w + 2 samples.
template <class L, bool Max>
void Extreme3Row(const typename L::T* origin, int32_t ss, typename L::T* out, int32_t w,
                 typename L::T* column)
{
  using T = typename L::T;
  using V = typename L::V;
  const T* r0 = origin;
  const T* r1 = KernelRow(origin, ss, 1);
  const T* r2 = KernelRow(origin, ss, 2);
  const int32_t span = w + 2;
  auto pick = [](V a, V b) { return Max ? L::Max(a, b) : L::Min(a, b); };
  auto pickScalar = [](T a, T b) { return Max ? (a < b ? b : a) : (b < a ? b : a); };
  int32_t c = 0;
  for (; c + L::kCount <= span; c += L::kCount) {
    L::Store(column + c, pick(pick(L::Load(r0 + c), L::Load(r1 + c)), L::Load(r2 + c)));
  }
  for (; c < span; ++c) {
    column[c] = pickScalar(pickScalar(r0[c], r1[c]), r2[c]);
  }
  int32_t x = 0;
  for (; x + L::kCount <= w; x += L::kCount) {
    L::Store(out + x,
             pick(pick(L::Load(column + x), L::Load(column + x + 1)), L::Load(column + x + 2)));
  }
  for (; x < w; ++x) {
    out[x] = pickScalar(pickScalar(column[x], column[x + 1]), column[x + 2]);
  }
}

// The separable 3 x 3 minimum or maximum on the same plan as the 3 x 3 median: pairs of
// destination rows, the middle two source rows' extreme shared, every column kept in registers,
// the next pair's source rows asked for a line at a time and the last columns of a row done by
// one more register ending at the row's end. Rows narrower than a register and the last row of
// an odd count go through Extreme3Row; `column` holds roi.width + 2 samples.
template <class L, bool Max>
void Extreme3Plane(const typename L::T* origin, int32_t ss, typename L::T* dst, int32_t ds,
                   IppiSize roi, typename L::T* column)
{
  using T = typename L::T;
  using V = typename L::V;
  auto pick = [](V a, V b) { return Max ? L::Max(a, b) : L::Min(a, b); };
  const int32_t pairs = roi.width < L::kCount ? 0 : roi.height & ~1;
  for (int32_t y = 0; y < pairs; y += 2) {
    const T* r0 = KernelRow(origin, ss, y);
    const T* r1 = KernelRow(origin, ss, y + 1);
    const T* r2 = KernelRow(origin, ss, y + 2);
    const T* r3 = KernelRow(origin, ss, y + 3);
    T* out0 = KernelRow(dst, ds, y);
    T* out1 = KernelRow(dst, ds, y + 1);
    const T* next = y + 4 <= roi.height ? KernelRow(origin, ss, y + 4) : nullptr;
    auto both = [&](int32_t x) {
      V c0[3];
      V c1[3];
      for (int32_t k = 0; k < 3; ++k) {
        const V shared = pick(L::Load(r1 + x + k), L::Load(r2 + x + k));
        c0[k] = pick(L::Load(r0 + x + k), shared);
        c1[k] = pick(L::Load(r3 + x + k), shared);
      }
      L::Store(out0 + x, pick(pick(c0[0], c0[1]), c0[2]));
      L::Store(out1 + x, pick(pick(c1[0], c1[1]), c1[2]));
    };
    int32_t x = 0;
    for (; x + L::kCount <= roi.width; x += L::kCount) {
      if (next != nullptr) {
        _mm_prefetch(reinterpret_cast<const char*>(next + x), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + x) + ss, _MM_HINT_T0);
      }
      both(x);
    }
    if (x < roi.width) {
      both(roi.width - L::kCount);
    }
  }
  for (int32_t y = pairs; y < roi.height; ++y) {
    Extreme3Row<L, Max>(KernelRow(origin, ss, y), ss, KernelRow(dst, ds, y), roi.width, column);
  }
}

} // namespace
