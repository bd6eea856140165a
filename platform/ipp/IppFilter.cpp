// Rank and box filters over a rectangular mask: minimum, maximum and truncated mean.
// Minimum and maximum are separable (a column pass over the mask's rows, then a row pass), so
// the work per sample grows with the mask's width plus its height, not their product.

#include <cstring>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppBoxKernels.h"
#include "platform/ipp/IppFilterAvx2.h"
#include "platform/ipp/IppFilterSupport.h"
#include "platform/ipp/IppRankAvx2.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Slides a rectangular mask over a plane and writes one sample for each position. CheckMaskCall
// vets the arguments, then MaskOrigin moves the source pointer to the mask's top-left sample for
// the first output, so that later indexing only goes forward. RankFilter gathers the extreme of
// each source column over the mask's rows, and RowPass reduces that buffer across the mask's
// width. BoxFilter chooses the narrowest sum type that cannot overflow and leaves the rows to
// BoxRows or BoxRowsAvx2. Samples that the mask reaches outside the roi must be readable, as the
// caller has to provide the border.
template <class T>
inline T Lesser(T a, T b)
{
  return b < a ? b : a;
}

template <class T>
inline T Greater(T a, T b)
{
  return a < b ? b : a;
}

// Folds one more row into acc, position by position. Max is a template constant, so the choice of
// direction is settled at compile time.
template <class T, bool Max>
void Combine(T* acc, const T* row, int32_t n)
{
  for (int32_t i = 0; i < n; ++i) {
    acc[i] = Max ? Greater(acc[i], row[i]) : Lesser(acc[i], row[i]);
  }
}

// Reduces each run of mw neighbours to one output, so col must hold w + mw - 1 values. The general
// path copies col and folds in the same buffer shifted by k: for a minimum with mw = 2 and col = 5
// 3 8, out starts as 5 3, meets 3 8 and ends as 3 3.
template <class T, bool Max>
void RowPass(const T* col, T* out, int32_t w, int32_t mw)
{
  if (mw == 3) {
    for (int32_t x = 0; x < w; ++x) {
      const T a = col[x];
      const T b = col[x + 1];
      const T c = col[x + 2];
      out[x] = Max ? Greater(Greater(a, b), c) : Lesser(Lesser(a, b), c);
    }
    return;
  }
  std::memcpy(out, col, sizeof(T) * static_cast<size_t>(w));
  for (int32_t k = 1; k < mw; ++k) {
    Combine<T, Max>(out, col + k, w);
  }
}

template <class T, bool Max>
IppStatus RankFilter(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi, IppiSize mask,
                     IppiPoint anchor)
{
  if (IppStatus s = ipp::CheckMaskCall(src, ss, dst, ds, roi, mask, anchor); s != ippStsNoErr) {
    return s;
  }
  const T* origin = ipp::MaskOrigin(src, ss, anchor);
  // The last output needs mask.width - 1 further columns to its right: a roi 10 wide under a mask
  // 3 wide reads 12.
  const int32_t width = roi.width + mask.width - 1;
  std::vector<T> column(static_cast<size_t>(width));
  if (mask.width == 3 && mask.height == 3 && ipp::UseAvx2()) {
    ipp::Extreme3Avx2(origin, ss, dst, ds, roi, Max, column.data());
    return ippStsNoErr;
  }
  for (int32_t y = 0; y < roi.height; ++y) {
    const T* first = Row(origin, ss, y);
    // A mask one row high has no second row, and reading one would go outside the samples the mask
    // covers.
    if (mask.height == 1) {
      std::memcpy(column.data(), first, sizeof(T) * column.size());
    } else {
      const T* second = Row(origin, ss, y + 1);
      for (int32_t c = 0; c < width; ++c) {
        column[c] = Max ? Greater(first[c], second[c]) : Lesser(first[c], second[c]);
      }
    }
    // The column buffer is built anew for each output row, since a minimum or maximum cannot give
    // up the row that leaves the mask the way a running sum can.
    for (int32_t r = 2; r < mask.height; ++r) {
      Combine<T, Max>(column.data(), Row(origin, ss, y + r), width);
    }
    RowPass<T, Max>(column.data(), Row(dst, ds, y), roi.width, mask.width);
  }
  return ippStsNoErr;
}

template <class T>
IppStatus BoxFilter(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi, IppiSize mask,
                    IppiPoint anchor)
{
  if (IppStatus s = ipp::CheckMaskCall(src, ss, dst, ds, roi, mask, anchor); s != ippStsNoErr) {
    return s;
  }
  const T* origin = ipp::MaskOrigin(src, ss, anchor);
  const uint64_t area = static_cast<uint64_t>(mask.width) * static_cast<uint64_t>(mask.height);
  // The greatest sum a window can reach decides the type. For 8-bit samples 16 bits last up to an
  // area of 257, as 257 * 255 = 65535; for 16-bit samples they suffice only for a single sample,
  // and 32 bits last up to an area of 65537.
  const uint64_t largest = area * ((uint64_t(1) << (8 * sizeof(T))) - 1);
  const size_t width = static_cast<size_t>(roi.width) + static_cast<size_t>(mask.width) - 1;
  if (largest <= 0xFFFFu) {
    // Both scratch rows take the sum type, which also selects the BoxRowsAvx2 overload.
    std::vector<uint16_t> column(width);
    std::vector<uint16_t> sums(static_cast<size_t>(roi.width));
    if (ipp::UseAvx2()) {
      ipp::BoxRowsAvx2(origin, ss, dst, ds, roi, mask, column.data(), sums.data());
    } else {
      BoxRows<T, uint16_t>(origin, ss, dst, ds, roi, mask, column.data(), sums.data());
    }
  } else if (largest <= 0xFFFFFFFFu) {
    std::vector<uint32_t> column(width);
    std::vector<uint32_t> sums(static_cast<size_t>(roi.width));
    if (ipp::UseAvx2()) {
      ipp::BoxRowsAvx2(origin, ss, dst, ds, roi, mask, column.data(), sums.data());
    } else {
      BoxRows<T, uint32_t>(origin, ss, dst, ds, roi, mask, column.data(), sums.data());
    }
  } else {
    // The destination has not been written when this status is returned.
    return ippStsMaskSizeErr; // sums beyond 32 bits are outside the designed range
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiFilterMin_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return RankFilter<Ipp8u, false>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterMin_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return RankFilter<Ipp16u, false>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return RankFilter<Ipp8u, true>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return RankFilter<Ipp16u, true>(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return BoxFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
{
  return BoxFilter(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor);
}

} // extern "C"
