// Median filter. Masks of up to 64 samples go through a selection network built once per mask
// size: Batcher's odd-even merge sort over the next power of two, padded with the largest value,
// with every compare-exchange that cannot reach the middle rank removed. The network runs on
// 16 (8-bit) or 8 (16-bit) destination samples at a time; larger masks select per sample.

#include <emmintrin.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppFilterSupport.h"
#include "platform/ipp/IppMedianNetworks.h"
#include "platform/ipp/IppRankAvx2.h"
#include "platform/ipp/IppRankKernels.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Replaces each sample with the middle value under the mask, by a route that Median picks from the
// mask size: dedicated kernels for 3 by 3 and 5 by 5, a compare-exchange network for other masks
// up to 64 samples, nth_element beyond that. BuildNetwork lists the exchanges, NetworkFor caches
// one list per sample count, and NetworkRow replays it on vectors, then on single samples at the
// row's end. An exchange leaves the smaller value in slot lo and the larger in hi, and must run in
// list order. Lanes8 and Lanes16 fit the templates to the sample type.
struct Exchange
{
  uint8_t lo;
  uint8_t hi;
};

struct Network
{
  std::vector<Exchange> exchanges;
  int32_t result = 0; // slot holding the selected rank at the end
};

// Positions lo..hi inclusive.
void OddEvenMerge(int32_t lo, int32_t hi, int32_t r, std::vector<std::pair<int32_t, int32_t>>& out)
{
  // Here r is the distance between the positions being merged. Even and odd ones are merged
  // separately at twice the distance, then neighbours are put in order. For lo = 0, hi = 3, r = 1
  // the pairs are (0,2), (1,3), (1,2).
  const int32_t step = r * 2;
  if (step < hi - lo) {
    OddEvenMerge(lo, hi, step, out);
    OddEvenMerge(lo + r, hi, step, out);
    for (int32_t i = lo + r; i < hi - r; i += step) {
      out.emplace_back(i, i + r);
    }
  } else {
    out.emplace_back(lo, lo + r);
  }
}

// Sorts each half, then merges them. The merge needs halves of equal length, so the range must
// span a power of two, which BuildNetwork sees to. Four positions give (0,1), (2,3), (0,2), (1,3),
// (1,2).
void OddEvenMergeSort(int32_t lo, int32_t hi, std::vector<std::pair<int32_t, int32_t>>& out)
{
  if (hi - lo >= 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    OddEvenMergeSort(lo, mid, out);
    OddEvenMergeSort(mid + 1, hi, out);
    OddEvenMerge(lo, hi, 1, out);
  }
}

// Lists a full sort, drops the exchanges that involve padding, then keeps just those the slot of
// the wanted rank depends on. Rank counts from 0 at the smallest value and must be below count.
Network BuildNetwork(int32_t count, int32_t rank)
{
  int32_t size = 1;
  while (size < count) {
    size *= 2;
  }
  std::vector<std::pair<int32_t, int32_t>> full;
  OddEvenMergeSort(0, size - 1, full);
  // Slots are renamed instead of moving padding: position p of the sort lives in slot[p].
  std::vector<int32_t> slot(static_cast<size_t>(size));
  std::vector<bool> pad(static_cast<size_t>(size));
  for (int32_t p = 0; p < size; ++p) {
    slot[p] = p;
    // Padding takes the top positions, where the largest values belong. Three samples in a sort of
    // four lose (2,3) and (1,3), which leaves (0,1), (0,2), (1,2).
    pad[p] = p >= count;
  }
  std::vector<Exchange> emitted;
  for (const auto& [i, j] : full) {
    if (pad[j]) {
      continue; // the largest value already sits above
    }
    if (pad[i]) {
      std::swap(slot[i], slot[j]);
      pad[i] = false;
      pad[j] = true;
      continue;
    }
    emitted.push_back({static_cast<uint8_t>(slot[i]), static_cast<uint8_t>(slot[j])});
  }
  Network net;
  net.result = slot[rank];
  std::vector<bool> needed(static_cast<size_t>(size), false);
  needed[net.result] = true;
  // Walks backwards from the result: an exchange counts only if a later step uses one of its two
  // outputs, and then both of its inputs are needed too.
  for (auto it = emitted.rbegin(); it != emitted.rend(); ++it) {
    if (needed[it->lo] || needed[it->hi]) {
      needed[it->lo] = true;
      needed[it->hi] = true;
      net.exchanges.push_back(*it);
    }
  }
  // The walk collected the exchanges last to first, and they only work in their original order.
  std::reverse(net.exchanges.begin(), net.exchanges.end());
  return net;
}

// The sample count is the whole key, so masks of 3 by 7 and 7 by 3 share a network. The reference
// outlives the lock because map nodes stay in place and entries are never erased or changed. For
// an even count, count >> 1 picks the upper of the two middle values: rank 2 of 4.
const Network& NetworkFor(int32_t count)
{
  static std::mutex lock;
  static std::map<int32_t, Network> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(count);
  if (it == cache.end()) {
    it = cache.emplace(count, BuildNetwork(count, count >> 1)).first;
  }
  return it->second;
}

// Vector lanes: packed minimum and maximum of 16 bytes or 8 unsigned words.
struct Lanes8
{
  using T = uint8_t;
  using V = __m128i;
  static constexpr int32_t kCount = 16;
  static __m128i Load(const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(T* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

// SSE2 has packed minimum and maximum for signed words only, so saturating subtraction stands in.
// For a = 10, b = 7 the difference is 3, giving 7 and 10; for a = 7, b = 10 it is 0, giving 7 and
// 10 again.
struct Lanes16
{
  using T = uint16_t;
  using V = __m128i;
  static constexpr int32_t kCount = 8;
  static __m128i Load(const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(T* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // a - (a -sat b) is the smaller, b + (a -sat b) the larger.
  static __m128i Min(__m128i a, __m128i b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_add_epi16(b, _mm_subs_epu16(a, b)); }
};

template <class L>
void NetworkRow(const typename L::T* origin, int32_t ss, typename L::T* out, int32_t w,
                IppiSize mask, const Network& net)
{
  using T = typename L::T;
  // The 64 slots match the limit that Median tests before it comes here.
  __m128i v[64];
  T s[64];
  int32_t x = 0;
  for (; x + L::kCount <= w; x += L::kCount) {
    int32_t k = 0;
    for (int32_t r = 0; r < mask.height; ++r) {
      const T* row = Row(origin, ss, r) + x;
      for (int32_t c = 0; c < mask.width; ++c) {
        // Vector k holds mask sample k for kCount neighbouring outputs, one per lane, so a single
        // run of the network yields kCount medians. The loads end where the mask of the last
        // output ends.
        v[k++] = L::Load(row + c);
      }
    }
    for (const Exchange& e : net.exchanges) {
      // Both values are taken out first, since either store would overwrite an input of the other.
      const __m128i a = v[e.lo];
      const __m128i b = v[e.hi];
      v[e.lo] = L::Min(a, b);
      v[e.hi] = L::Max(a, b);
    }
    L::Store(out + x, v[net.result]);
  }
  // The remaining samples run through the same exchanges one at a time, so their results follow
  // the same rule as the vector part.
  for (; x < w; ++x) {
    int32_t k = 0;
    for (int32_t r = 0; r < mask.height; ++r) {
      const T* row = Row(origin, ss, r) + x;
      for (int32_t c = 0; c < mask.width; ++c) {
        s[k++] = row[c];
      }
    }
    for (const Exchange& e : net.exchanges) {
      const T a = s[e.lo];
      const T b = s[e.hi];
      s[e.lo] = a < b ? a : b;
      s[e.hi] = a < b ? b : a;
    }
    out[x] = s[net.result];
  }
}

template <class T>
void SelectRow(const T* origin, int32_t ss, T* out, int32_t w, IppiSize mask, std::vector<T>& a)
{
  // The size of the scratch buffer is the mask's sample count, so this is the rank that the
  // networks use as well.
  const size_t rank = a.size() >> 1;
  for (int32_t x = 0; x < w; ++x) {
    size_t k = 0;
    for (int32_t r = 0; r < mask.height; ++r) {
      const T* row = Row(origin, ss, r) + x;
      for (int32_t c = 0; c < mask.width; ++c) {
        a[k++] = row[c];
      }
    }
    // The call reorders the buffer, which is why it is filled afresh for each x.
    std::nth_element(a.begin(), a.begin() + static_cast<ptrdiff_t>(rank), a.end());
    out[x] = a[rank];
  }
}

template <class L>
IppStatus Median(const typename L::T* src, int32_t ss, typename L::T* dst, int32_t ds, IppiSize roi,
                 IppiSize mask, IppiPoint anchor)
{
  using T = typename L::T;
  if (IppStatus s = ipp::CheckMaskCall(src, ss, dst, ds, roi, mask, anchor); s != ippStsNoErr) {
    return s;
  }
  const T* origin = ipp::MaskOrigin(src, ss, anchor);
  // Widened before multiplying, because the product of two large mask sides can exceed 32 bits.
  const int64_t count = static_cast<int64_t>(mask.width) * mask.height;
  // Masks of 9 and 25 samples would also pass the network's limit, so both special sizes have to
  // be tested first.
  if (mask.width == 3 && mask.height == 3) {
    // Rows in pairs and chunks: see Median3Plane.
    std::vector<T> sorted(static_cast<size_t>(Median3Chunk<T>() + 2) * 6);
    if (ipp::UseAvx2()) {
      ipp::Median3Avx2(origin, ss, dst, ds, roi, sorted.data());
      return ippStsNoErr;
    }
    Median3Plane<L>(origin, ss, dst, ds, roi, sorted.data());
    return ippStsNoErr;
  }
  if (mask.width == 5 && mask.height == 5) {
    // A row of outputs draws on roi.width + 4 source columns, and the buffer has room for five
    // values of each.
    std::vector<T> sorted(static_cast<size_t>(roi.width + 4) * 5);
    if (ipp::UseAvx2()) {
      ipp::Median5Avx2(origin, ss, dst, ds, roi, sorted.data());
      return ippStsNoErr;
    }
    for (int32_t y = 0; y < roi.height; ++y) {
      Median5Row<L>(Row(origin, ss, y), ss, Row(dst, ds, y), roi.width, sorted.data());
    }
    return ippStsNoErr;
  }
  if (count <= 64) {
    // Fetched once per call, so the cache's lock is not taken again for each row.
    const Network& net = NetworkFor(static_cast<int32_t>(count));
    for (int32_t y = 0; y < roi.height; ++y) {
      NetworkRow<L>(Row(origin, ss, y), ss, Row(dst, ds, y), roi.width, mask, net);
    }
    return ippStsNoErr;
  }
  // Caps the scratch buffer at 16777216 samples, before it is allocated.
  if (count > (int64_t(1) << 24)) {
    return ippStsMaskSizeErr;
  }
  std::vector<T> scratch(static_cast<size_t>(count));
  for (int32_t y = 0; y < roi.height; ++y) {
    SelectRow(Row(origin, ss, y), ss, Row(dst, ds, y), roi.width, mask, scratch);
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiFilterMedian_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                  IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return Median<Lanes8>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}

IppStatus ippiFilterMedian_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst,
                                   int32_t dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                   IppiPoint anchor)
{
  return Median<Lanes16>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}

} // extern "C"
