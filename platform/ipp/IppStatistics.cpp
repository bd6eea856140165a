// Plane statistics: counts, means, standard deviation, extremes and histograms.

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Exact integer sums of the samples and of their squares.
template <class T>
void Sums(const T* src, int32_t step, IppiSize size, uint64_t& sum, uint64_t* squares)
{
  // The total is reset here, so the caller's starting value has no effect. The squares are written
  // only at the end and only when the pointer was given; Mean passes null and so takes the cheaper
  // loop without multiplications.
  sum = 0;
  uint64_t sq = 0;
  for (int32_t y = 0; y < size.height; ++y) {
    const T* r = Row(src, step, y);
    uint64_t rowSum = 0;
    uint64_t rowSq = 0;
    if (squares != nullptr) {
      // Each sample is widened to 64 bits before it is squared. The square of 65535 is 4294836225,
      // which still fits 32 unsigned bits, but the sum of two such squares does not.
      for (int32_t x = 0; x < size.width; ++x) {
        const uint64_t v = r[x];
        rowSum += v;
        rowSq += v * v;
      }
    } else {
      // Row sums of 8- and 16-bit samples fit 32 bits for any row that fits memory twice over.
      uint32_t s32 = 0;
      for (int32_t x = 0; x < size.width; ++x) {
        s32 += r[x];
      }
      rowSum = s32;
      // A 16-bit row of 65536 samples adds up to at most 65536 x 65535 = 4294901760, just under
      // 2^32. Wider rows could wrap the 32-bit sum, so they are summed again in 64 bits and the
      // first result is dropped.
      if (sizeof(T) == 2 && size.width > 65536) {
        rowSum = 0;
        for (int32_t x = 0; x < size.width; ++x) {
          rowSum += r[x];
        }
      }
    }
    sum += rowSum;
    sq += rowSq;
  }
  if (squares != nullptr) {
    *squares = sq;
  }
}

// Divides the exact integer sum once, so rounding does not build up from sample to sample: 1, 2, 3
// and 4 give 10 / 4 = 2.5. The width becomes a double before it is multiplied by the height,
// because the sample count may not fit 32 bits.
template <class T>
IppStatus Mean(const T* src, int32_t step, IppiSize size, Ipp64f* mean)
{
  // Beyond refusing bad arguments, this ensures that width and height are at least 1, so the
  // division below never has a zero divisor. On an error the result is left untouched.
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, mean); s != ippStsNoErr) {
    return s;
  }
  uint64_t sum = 0;
  Sums(src, step, size, sum, nullptr);
  *mean = static_cast<double>(sum) / (static_cast<double>(size.width) * size.height);
  return ippStsNoErr;
}

// Gets both results from one pass, as the mean of the squares less the square of the mean. It
// divides by n, not n - 1. Samples 2 and 4 have sum 6 and squares 20: the mean is 3, the variance
// 20 / 2 - 9 = 1 and the deviation 1.
template <class T>
IppStatus MeanStdDev(const T* src, int32_t step, IppiSize size, Ipp64f* mean, Ipp64f* stdDev)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, mean, stdDev); s != ippStsNoErr) {
    return s;
  }
  uint64_t sum = 0;
  uint64_t squares = 0;
  Sums(src, step, size, sum, &squares);
  const double n = static_cast<double>(size.width) * size.height;
  const double m = static_cast<double>(sum) / n;
  // On a flat or nearly flat plane the two terms almost cancel, and rounding can leave a tiny
  // negative difference. It is taken as zero below, since the square root of a negative number
  // would be NaN.
  const double variance = static_cast<double>(squares) / n - m * m;
  *mean = m;
  *stdDev = std::sqrt(variance > 0.0 ? variance : 0.0);
  return ippStsNoErr;
}

// Scans for one extreme, chosen by pick, which takes the candidate first and the best so far
// second. Smaller and Larger return the second on a tie, so the sample met first is kept.
template <class T, class Pick>
IppStatus Extreme(const T* src, int32_t step, IppiSize size, T* out, Pick pick)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, out); s != ippStsNoErr) {
    return s;
  }
  // Starting from a real sample avoids a sentinel that would depend on the type. It needs a plane
  // that is not empty, which the check above guarantees.
  T best = src[0];
  for (int32_t y = 0; y < size.height; ++y) {
    const T* r = Row(src, step, y);
    T rowBest = r[0];
    for (int32_t x = 0; x < size.width; ++x) {
      rowBest = pick(r[x], rowBest);
    }
    best = pick(rowBest, best);
  }
  *out = best;
  return ippStsNoErr;
}

template <class T>
T Smaller(T v, T best)
{
  return v < best ? v : best;
}

template <class T>
T Larger(T v, T best)
{
  return v > best ? v : best;
}

// Finds the two extremes in two separate passes of Extreme. Their statuses can be dropped, because
// the check here already covers the source, the size, the step and both outputs.
template <class T>
IppStatus MinMax(const T* src, int32_t step, IppiSize size, T* mn, T* mx)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, mn, mx); s != ippStsNoErr) {
    return s;
  }
  Extreme(src, step, size, mn, Smaller<T>);
  Extreme(src, step, size, mx, Larger<T>);
  return ippStsNoErr;
}

// The smallest and largest sample of one row of at least one sample, sixteen bytes at a time;
// the last vector overlaps the one before it instead of leaving a tail.
void RowExtremes(const uint8_t* r, int32_t width, uint8_t& mn, uint8_t& mx)
{
  // A 16-byte load from a narrower row would read beyond its samples, so short rows are scanned
  // one by one.
  if (width < 16) {
    uint8_t lo = r[0];
    uint8_t hi = r[0];
    for (int32_t x = 1; x < width; ++x) {
      lo = r[x] < lo ? r[x] : lo;
      hi = r[x] > hi ? r[x] : hi;
    }
    mn = lo;
    mx = hi;
    return;
  }
  __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  __m128i hi = lo;
  for (int32_t x = 16; x < width; x += 16) {
    // With width 20 the loop runs once, at x = 16, and loads from 20 - 16 = 4, covering bytes 4 to
    // 19. Bytes 4 to 15 are seen twice, which cannot change a minimum or maximum. With width 16
    // the first load is enough and the loop does not run.
    const int32_t at = x + 16 <= width ? x : width - 16;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at));
    lo = _mm_min_epu8(lo, v);
    hi = _mm_max_epu8(hi, v);
  }
  // The aligned stores below require 16-byte addresses, hence alignas. The sixteen lane results
  // are then folded into one by a plain scan.
  alignas(16) uint8_t lows[16];
  alignas(16) uint8_t highs[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lows), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(highs), hi);
  mn = lows[0];
  mx = highs[0];
  for (int32_t i = 1; i < 16; ++i) {
    mn = lows[i] < mn ? lows[i] : mn;
    mx = highs[i] > mx ? highs[i] : mx;
  }
}

// The same for 16-bit samples, eight at a time: biased by 0x8000 so that the signed 16-bit
// comparisons order them as unsigned.
void RowExtremes(const uint16_t* r, int32_t width, uint16_t& mn, uint16_t& mx)
{
  if (width < 8) {
    uint16_t lo = r[0];
    uint16_t hi = r[0];
    for (int32_t x = 1; x < width; ++x) {
      lo = r[x] < lo ? r[x] : lo;
      hi = r[x] > hi ? r[x] : hi;
    }
    mn = lo;
    mx = hi;
    return;
  }
  // SSE2 has 16-bit minimum and maximum for signed lanes only. Flipping the top bit turns 0x7fff
  // into -1 and 0x8000 into 0, so the signed order matches the unsigned one.
  const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  __m128i lo = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), bias);
  __m128i hi = lo;
  for (int32_t x = 8; x < width; x += 8) {
    const int32_t at = x + 8 <= width ? x : width - 8;
    const __m128i v =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at)), bias);
    lo = _mm_min_epi16(lo, v);
    hi = _mm_max_epi16(hi, v);
  }
  alignas(16) uint16_t lows[8];
  alignas(16) uint16_t highs[8];
  // The same exclusive-or removes the bias. It has to happen before the final scan, which compares
  // the lanes as unsigned samples.
  _mm_store_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(lo, bias));
  _mm_store_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(hi, bias));
  mn = lows[0];
  mx = highs[0];
  for (int32_t i = 1; i < 8; ++i) {
    mn = lows[i] < mn ? lows[i] : mn;
    mx = highs[i] > mx ? highs[i] : mx;
  }
}

// Both extremes of an integer plane in one pass; either may be left out, not both.
template <class T>
IppStatus IntegerExtremes(const T* src, int32_t step, IppiSize size, T* mn, T* mx)
{
  // This is null only when both outputs are missing, so CheckPlanes then reports a null pointer,
  // while a single missing output is accepted.
  const T* out = mn != nullptr ? mn : mx;
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, out); s != ippStsNoErr) {
    return s;
  }
  T lo = src[0];
  T hi = src[0];
  for (int32_t y = 0; y < size.height; ++y) {
    T rowLo = 0;
    T rowHi = 0;
    // The sample type selects the 8-bit or 16-bit overload. Both read r[0] unconditionally, so the
    // width must be at least 1, as checked above.
    RowExtremes(Row(src, step, y), size.width, rowLo, rowHi);
    lo = rowLo < lo ? rowLo : lo;
    hi = rowHi > hi ? rowHi : hi;
  }
  if (mn != nullptr) {
    *mn = lo;
  }
  if (mx != nullptr) {
    *mx = hi;
  }
  return ippStsNoErr;
}

// Bin of every possible sample value (-1: counted nowhere), from increasing levels.
template <class T>
bool BinMap(const Ipp32s* levels, int32_t nLevels, std::vector<int32_t>& map)
{
  constexpr int32_t values = 1 << (8 * sizeof(T));
  map.assign(static_cast<size_t>(values), -1);
  for (int32_t k = 0; k + 1 < nLevels; ++k) {
    // Equal neighbours are allowed and make an empty bin; only a decrease is refused. The map may
    // be partly filled by then, so the caller must not use it after false.
    if (levels[k + 1] < levels[k]) {
      return false;
    }
    // Clamping keeps the indices inside the map: levels -5 and 300 cover 0 to 255 for 8-bit
    // samples. Each bin includes its lower level and excludes its upper one, so levels 0, 1, 2 put
    // value 0 in bin 0, value 1 in bin 1 and leave 2 and above at -1.
    const int32_t lo = levels[k] < 0 ? 0 : levels[k];
    const int32_t hi = levels[k + 1] > values ? values : levels[k + 1];
    for (int32_t v = lo; v < hi; ++v) {
      map[static_cast<size_t>(v)] = k;
    }
  }
  return true;
}

// Checks the arguments, maps each sample value to a bin, counts the values, then adds the counts
// into the bins. The caller's hist must hold nLevels - 1 entries; it is not written until all
// checks have passed.
template <class T>
IppStatus HistogramRange(const T* src, int32_t step, IppiSize size, Ipp32s* hist,
                         const Ipp32s* levels, int32_t nLevels)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, src, hist, levels); s != ippStsNoErr) {
    return s;
  }
  if (nLevels < 2) {
    return ippStsLUTNofLevelsErr;
  }
  std::vector<int32_t> map;
  if (!BinMap<T>(levels, nLevels, map)) {
    return ippStsBadArgErr;
  }
  // Counts per value first (several tables so that runs of equal samples do not wait on one
  // another), then gathered into the bins.
  constexpr size_t values = size_t(1) << (8 * sizeof(T));
  constexpr size_t copies = sizeof(T) == 1 ? 4 : 2;
  std::vector<uint32_t> counts(values * copies, 0u);
  uint32_t* c0 = counts.data();
  // With 8-bit samples the four pointers address four separate tables. With 16-bit samples there
  // are only two, so c2 falls back on the first table and c3 on the second.
  uint32_t* c1 = counts.data() + (copies > 1 ? values : 0);
  uint32_t* c2 = counts.data() + (copies > 2 ? 2 * values : 0);
  uint32_t* c3 = counts.data() + (copies > 2 ? 3 * values : values);
  for (int32_t y = 0; y < size.height; ++y) {
    const T* r = Row(src, step, y);
    int32_t x = 0;
    for (; x + 4 <= size.width; x += 4) {
      ++c0[r[x]];
      ++c1[r[x + 1]];
      ++c2[r[x + 2]];
      ++c3[r[x + 3]];
    }
    for (; x < size.width; ++x) {
      ++c0[r[x]];
    }
  }
  for (int32_t k = 0; k + 1 < nLevels; ++k) {
    hist[k] = 0;
  }
  // Adds up the tables for each value before looking up its bin. Values mapped to -1 are dropped
  // here, not in the counting loop, which stays free of range tests.
  for (size_t v = 0; v < values; ++v) {
    uint32_t n = counts[v];
    for (size_t c = 1; c < copies; ++c) {
      n += counts[c * values + v];
    }
    const int32_t bin = map[v];
    if (bin >= 0 && n != 0) {
      hist[bin] = static_cast<Ipp32s>(static_cast<uint32_t>(hist[bin]) + n);
    }
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

// Counts the samples between the two bounds, both included, so equal bounds count a single value.
// Reversed bounds are an error and leave the count unwritten.
IppStatus ippiCountInRange_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                  int32_t* counts, Ipp8u lowerBound, Ipp8u upperBound)
{
  if (IppStatus s = ipp::CheckPlanes(roiSize, {srcStep}, pSrc, counts); s != ippStsNoErr) {
    return s;
  }
  if (upperBound < lowerBound) {
    return ippStsRangeErr;
  }
  uint32_t n = 0;
  for (int32_t y = 0; y < roiSize.height; ++y) {
    const Ipp8u* r = Row(pSrc, srcStep, y);
    for (int32_t x = 0; x < roiSize.width; ++x) {
      n += (r[x] >= lowerBound && r[x] <= upperBound) ? 1u : 0u;
    }
  }
  *counts = static_cast<int32_t>(n);
  return ippStsNoErr;
}

IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp64f* pMean)
{
  return Mean(pSrc, srcStep, roiSize, pMean);
}
IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp64f* pMean)
{
  return Mean(pSrc, srcStep, roiSize, pMean);
}
IppStatus ippiMean_StdDev_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                 Ipp64f* pMean, Ipp64f* pStdDev)
{
  return MeanStdDev(pSrc, srcStep, roiSize, pMean, pStdDev);
}
IppStatus ippiMean_StdDev_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize,
                                  Ipp64f* pMean, Ipp64f* pStdDev)
{
  return MeanStdDev(pSrc, srcStep, roiSize, pMean, pStdDev);
}
// The sample type is spelled out because it cannot be deduced from the nullptr argument. A null
// pMin leaves both outputs null, which IntegerExtremes refuses.
IppStatus ippiMin_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMin)
{
  return IntegerExtremes<Ipp8u>(pSrc, srcStep, roiSize, pMin, nullptr);
}
IppStatus ippiMin_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMin)
{
  return IntegerExtremes<Ipp16u>(pSrc, srcStep, roiSize, pMin, nullptr);
}
// Float planes go through the scalar Extreme, since RowExtremes exists only for 8-bit and 16-bit
// samples.
IppStatus ippiMin_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMin)
{
  return Extreme(pSrc, srcStep, roiSize, pMin, Smaller<Ipp32f>);
}
IppStatus ippiMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMax)
{
  return IntegerExtremes<Ipp8u>(pSrc, srcStep, roiSize, nullptr, pMax);
}
IppStatus ippiMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMax)
{
  return IntegerExtremes<Ipp16u>(pSrc, srcStep, roiSize, nullptr, pMax);
}
IppStatus ippiMax_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMax)
{
  return Extreme(pSrc, srcStep, roiSize, pMax, Larger<Ipp32f>);
}
IppStatus ippiMinMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMin,
                            Ipp8u* pMax)
{
  // IntegerExtremes would accept one missing output, so this entry point, which needs both, has to
  // test them itself.
  if (pMin == nullptr || pMax == nullptr) {
    return ippStsNullPtrErr;
  }
  return IntegerExtremes(pSrc, srcStep, roiSize, pMin, pMax);
}
IppStatus ippiMinMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMin,
                             Ipp16u* pMax)
{
  if (pMin == nullptr || pMax == nullptr) {
    return ippStsNullPtrErr;
  }
  return IntegerExtremes(pSrc, srcStep, roiSize, pMin, pMax);
}
IppStatus ippiMinMax_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMin,
                             Ipp32f* pMax)
{
  return MinMax(pSrc, srcStep, roiSize, pMin, pMax);
}
IppStatus ippiHistogramRange_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, const Ipp32s* pLevels, int32_t nLevels)
{
  return HistogramRange(pSrc, srcStep, roiSize, pHist, pLevels, nLevels);
}
IppStatus ippiHistogramRange_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int32_t nLevels)
{
  return HistogramRange(pSrc, srcStep, roiSize, pHist, pLevels, nLevels);
}

} // extern "C"
