// Look-up tables: level-based and palette forms.

#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Replaces each sample with the table entry that its value selects. Lut and Palette boil their
// arguments down to one full table, 256 entries for 8-bit and 65536 for 16-bit samples, and
// ApplyMap then makes one fetch per sample without a range test. That holds only while the table
// covers each value of T, so a new caller must supply a full one. A sample is read before its own
// place is written, which lets the in-place entry points pass one plane as both source and
// destination.
template <class T>
void ApplyMap(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, const T* map)
{
  for (int32_t y = 0; y < size.height; ++y) {
    const T* s = Row(src, ss, y);
    T* d = Row(dst, ds, y);
    int32_t x = 0;
    // A width of 10 takes two rounds of four here and leaves two samples to the loop below.
    for (; x + 4 <= size.width; x += 4) {
      const T a = map[s[x]];
      const T b = map[s[x + 1]];
      const T c = map[s[x + 2]];
      const T e = map[s[x + 3]];
      d[x] = a;
      d[x + 1] = b;
      d[x + 2] = c;
      d[x + 3] = e;
    }
    for (; x < size.width; ++x) {
      d[x] = map[s[x]];
    }
  }
}

// The whole table of results, one per possible sample value: values[k] for
// levels[k] <= v < levels[k + 1], the sample itself elsewhere.
template <class T>
IppStatus Lut(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, const Ipp32s* values,
              const Ipp32s* levels, int32_t nLevels)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst, values, levels); s != ippStsNoErr) {
    return s;
  }
  // One interval needs two bounds, so fewer than two levels describe nothing.
  if (nLevels < 2) {
    return ippStsLUTNofLevelsErr;
  }
  constexpr int32_t count = 1 << (8 * sizeof(T));
  std::vector<T> map(static_cast<size_t>(count));
  // The map starts as the identity, so values that no interval covers pass through unchanged.
  for (int32_t v = 0; v < count; ++v) {
    map[static_cast<size_t>(v)] = static_cast<T>(v);
  }
  for (int32_t k = 0; k + 1 < nLevels; ++k) {
    // Levels may lie outside the sample range, and clipping keeps the writes inside the map: for
    // 8-bit samples -5 and 300 become 0 and 256. The upper bound is exclusive, hence count and not
    // count - 1. Equal or falling levels give an empty loop.
    const int32_t lo = levels[k] < 0 ? 0 : levels[k];
    const int32_t hi = levels[k + 1] > count ? count : levels[k + 1];
    const T value = ipp::SaturateTo<T>(values[k]);
    for (int32_t v = lo; v < hi; ++v) {
      // If the levels do not rise throughout, intervals can overlap, and the later one wins.
      map[static_cast<size_t>(v)] = value;
    }
  }
  ApplyMap(src, ss, dst, ds, size, map.data());
  return ippStsNoErr;
}

template <class T>
IppStatus Palette(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, const T* table,
                  int32_t bits)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst, table); s != ippStsNoErr) {
    return s;
  }
  // This range also keeps the shift below valid and the mask within the sample's width.
  if (bits < 1 || bits > static_cast<int32_t>(8 * sizeof(T))) {
    return ippStsBadArgErr;
  }
  // At full width the caller's table already has an entry for each sample value, so it serves as
  // the map without a copy.
  if (bits == static_cast<int32_t>(8 * sizeof(T))) {
    ApplyMap(src, ss, dst, ds, size, table);
    return ippStsNoErr;
  }
  // Only the low bits index the table.
  constexpr int32_t count = 1 << (8 * sizeof(T));
  // With bits = 4 the mask is 15 and the sample 0x35 reads table[5], so the caller's table needs
  // only 1 << bits entries.
  const int32_t mask = (1 << bits) - 1;
  std::vector<T> map(static_cast<size_t>(count));
  for (int32_t v = 0; v < count; ++v) {
    map[static_cast<size_t>(v)] = table[v & mask];
  }
  ApplyMap(src, ss, dst, ds, size, map.data());
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiLUT_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                         IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                         int32_t nLevels)
{
  return Lut(pSrc, srcStep, pDst, dstStep, roiSize, pValues, pLevels, nLevels);
}
IppStatus ippiLUT_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                          const Ipp32s* pValues, const Ipp32s* pLevels, int32_t nLevels)
{
  return Lut<Ipp8u>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, pValues, pLevels, nLevels);
}
IppStatus ippiLUT_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                          IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                          int32_t nLevels)
{
  return Lut(pSrc, srcStep, pDst, dstStep, roiSize, pValues, pLevels, nLevels);
}
IppStatus ippiLUT_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                           const Ipp32s* pValues, const Ipp32s* pLevels, int32_t nLevels)
{
  return Lut<Ipp16u>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, pValues, pLevels, nLevels);
}
IppStatus ippiLUTPalette_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                IppiSize roiSize, const Ipp8u* pTable, int32_t nBitSize)
{
  return Palette(pSrc, srcStep, pDst, dstStep, roiSize, pTable, nBitSize);
}
IppStatus ippiLUTPalette_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                 IppiSize roiSize, const Ipp16u* pTable, int32_t nBitSize)
{
  return Palette(pSrc, srcStep, pDst, dstStep, roiSize, pTable, nBitSize);
}

} // extern "C"
