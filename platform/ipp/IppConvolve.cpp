// General convolution with an integer or float kernel.
// Integer forms accumulate a row of destination sums one kernel tap at a time (a loop the
// compiler vectorises), then divide with truncation toward zero and saturate. While every sum
// provably fits 32 bits the sums are 32-bit and the division runs in double precision, which is
// exact for divisors below 2^20; otherwise 64-bit sums and integer division are used. A kernel
// that is the product of a column and a row runs as a row pass and a column pass, vectorised
// (IppSeparableKernels.h), with the tap pairs of a symmetric kernel added before one multiply.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppConvolveAvx2.h"
#include "platform/ipp/IppSeparableKernels.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

IppStatus CheckKernelCall(const void* src, int32_t ss, const void* dst, int32_t ds, IppiSize roi,
                          const void* kernel, IppiSize ksize, IppiPoint anchor)
{
  if (IppStatus s = ipp::CheckPlanes(roi, {ss, ds}, src, dst, kernel); s != ippStsNoErr) {
    return s;
  }
  if (ksize.width < 1 || ksize.height < 1) {
    return ippStsSizeErr;
  }
  if (anchor.x < 0 || anchor.x >= ksize.width || anchor.y < 0 || anchor.y >= ksize.height) {
    return ippStsAnchorErr;
  }
  return ippStsNoErr;
}

// Source row and column offset of tap (i, j) for destination row y: the kernel is applied
// rotated by a half turn around the anchor.
template <class T>
inline const T* TapRow(const T* src, int32_t ss, int32_t y, int32_t j, int32_t i, IppiPoint a)
{
  return Row(src, ss, y + a.y - j) + (a.x - i);
}

template <class T>
void Accumulate32(const T* src, int32_t ss, int32_t y, int32_t w, const Ipp32s* kernel, IppiSize ks,
                  IppiPoint anchor, int32_t* acc)
{
  for (int32_t x = 0; x < w; ++x) {
    acc[x] = 0;
  }
  for (int32_t j = 0; j < ks.height; ++j) {
    for (int32_t i = 0; i < ks.width; ++i) {
      const int32_t k = kernel[j * ks.width + i];
      if (k == 0) {
        continue;
      }
      const T* s = TapRow(src, ss, y, j, i, anchor);
      for (int32_t x = 0; x < w; ++x) {
        acc[x] += k * static_cast<int32_t>(s[x]);
      }
    }
  }
}

// A kernel that is the product of a column and a row of integers is applied as a row pass and
// a column pass; the integer sums are the same.
bool Separate(const Ipp32s* kernel, IppiSize ks, std::vector<int32_t>& column,
              std::vector<int32_t>& row)
{
  column.assign(static_cast<size_t>(ks.height), 0);
  row.assign(static_cast<size_t>(ks.width), 0);
  int32_t first = -1;
  for (int32_t j = 0; j < ks.height && first < 0; ++j) {
    for (int32_t i = 0; i < ks.width; ++i) {
      if (kernel[j * ks.width + i] != 0) {
        first = j;
        break;
      }
    }
  }
  if (first < 0) {
    return false;
  }
  for (int32_t i = 0; i < ks.width; ++i) {
    row[i] = kernel[first * ks.width + i];
  }
  int32_t pivot = 0;
  while (row[pivot] == 0) {
    ++pivot;
  }
  for (int32_t j = 0; j < ks.height; ++j) {
    const int64_t lead = kernel[j * ks.width + pivot];
    if (lead % row[pivot] != 0) {
      return false;
    }
    const int64_t u = lead / row[pivot];
    for (int32_t i = 0; i < ks.width; ++i) {
      if (static_cast<int64_t>(kernel[j * ks.width + i]) != u * row[i]) {
        return false;
      }
    }
    column[j] = static_cast<int32_t>(u);
  }
  return true;
}

template <class T, class Acc>
void Finish32(const Acc* acc, T* out, int32_t w, int32_t divisor)
{
  constexpr int32_t lo = std::is_signed_v<T> ? -(1 << (8 * sizeof(T) - 1)) : 0;
  constexpr int32_t hi =
      std::is_signed_v<T> ? (1 << (8 * sizeof(T) - 1)) - 1 : (1 << (8 * sizeof(T))) - 1;
  if (divisor == 1) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t v = acc[x];
      out[x] = static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
    }
    return;
  }
  if ((divisor & (divisor - 1)) == 0) {
    // Truncation toward zero by a shift: negative sums are raised by divisor - 1 first.
    const int32_t shift = __builtin_ctz(static_cast<uint32_t>(divisor));
    const int32_t bias = divisor - 1;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t a = acc[x];
      const int32_t v = (a + ((a >> 31) & bias)) >> shift;
      out[x] = static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
    }
    return;
  }
  const double d = divisor;
  for (int32_t x = 0; x < w; ++x) {
    const int32_t v = static_cast<int32_t>(static_cast<double>(acc[x]) / d);
    out[x] = static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
  }
}

template <class T>
void Row64(const T* src, int32_t ss, int32_t y, int32_t w, const Ipp32s* kernel, IppiSize ks,
           IppiPoint anchor, int32_t divisor, int64_t* acc, T* out)
{
  for (int32_t x = 0; x < w; ++x) {
    acc[x] = 0;
  }
  for (int32_t j = 0; j < ks.height; ++j) {
    for (int32_t i = 0; i < ks.width; ++i) {
      const int64_t k = kernel[j * ks.width + i];
      const T* s = TapRow(src, ss, y, j, i, anchor);
      for (int32_t x = 0; x < w; ++x) {
        acc[x] += k * static_cast<int64_t>(s[x]);
      }
    }
  }
  for (int32_t x = 0; x < w; ++x) {
    int64_t v = acc[x];
    if (divisor > 1) {
      v /= divisor;
    }
    out[x] = ipp::SaturateTo<T>(v);
  }
}

// Taps of one pass in source order with the zero taps at either end left out (their samples
// are never read), and where the first kept tap sits relative to the destination sample.
template <class W>
struct Taps
{
  std::vector<W> values;
  int32_t base = 0;
  bool symmetric = false;
};

// `kernel[i]` weighs the source sample at offset anchor - i (the kernel is applied turned a half
// turn around its anchor).
template <class W>
Taps<W> SourceOrder(const std::vector<int32_t>& kernel, int32_t anchor)
{
  const int32_t n = static_cast<int32_t>(kernel.size());
  int32_t first = 0;
  while (kernel[n - 1 - first] == 0) {
    ++first;
  }
  int32_t last = n - 1;
  while (kernel[n - 1 - last] == 0) {
    --last;
  }
  Taps<W> taps;
  for (int32_t k = first; k <= last; ++k) {
    taps.values.push_back(static_cast<W>(static_cast<uint32_t>(kernel[n - 1 - k])));
  }
  taps.base = anchor - (n - 1) + first;
  taps.symmetric = true;
  const size_t m = taps.values.size();
  for (size_t k = 0; k < m; ++k) {
    taps.symmetric = taps.symmetric && taps.values[k] == taps.values[m - 1 - k];
  }
  return taps;
}

// W is uint16_t when no coefficient is negative and no sum can exceed 16 bits (sixteen samples
// per AVX2 register), uint32_t otherwise; both wrap, and the caller has proved the sums fit.
template <class T, class W>
void SeparableRows(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi, IppiPoint anchor,
                   int32_t divisor, const std::vector<int32_t>& column,
                   const std::vector<int32_t>& row)
{
  const Taps<W> rowTaps = SourceOrder<W>(row, anchor.x);
  const Taps<W> columnTaps = SourceOrder<W>(column, anchor.y);
  ipp::SeparableJob<W> job{};
  job.rowTaps = rowTaps.values.data();
  job.rowCount = static_cast<int32_t>(rowTaps.values.size());
  job.rowSymmetric = rowTaps.symmetric;
  job.rowBase = rowTaps.base;
  job.columnTaps = columnTaps.values.data();
  job.columnCount = static_cast<int32_t>(columnTaps.values.size());
  job.columnSymmetric = columnTaps.symmetric;
  job.columnBase = columnTaps.base;
  job.divisor = divisor;
  if (divisor == 1) {
    job.finish = ipp::SeparableFinish::None;
  } else if ((divisor & (divisor - 1)) == 0) {
    job.finish = ipp::SeparableFinish::Shift;
    job.shift = __builtin_ctz(static_cast<uint32_t>(divisor));
  } else {
    job.finish = ipp::SeparableFinish::Divide;
  }
  const size_t w = static_cast<size_t>(roi.width);
  const size_t n = static_cast<size_t>(job.columnCount);
  std::vector<W> ring(w * n);
  std::vector<W> acc(w);
  std::vector<const W*> rows(n);
  std::vector<int32_t> held(n);
  if (ipp::UseAvx2()) {
    ipp::SeparableFilterAvx2(src, ss, dst, ds, roi, job, ring.data(), acc.data(), rows.data(),
                             held.data());
    return;
  }
  SeparableFilter(src, ss, dst, ds, roi, job, ring.data(), acc.data(), rows.data(), held.data());
}

template <class T>
IppStatus FilterInteger(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize roi,
                        const Ipp32s* kernel, IppiSize ks, IppiPoint anchor, int32_t divisor)
{
  if (IppStatus s = CheckKernelCall(src, ss, dst, ds, roi, kernel, ks, anchor); s != ippStsNoErr) {
    return s;
  }
  if (divisor <= 0) {
    return ippStsDivisorErr;
  }
  const int64_t taps = static_cast<int64_t>(ks.width) * ks.height;
  uint64_t weight = 0;
  for (int64_t t = 0; t < taps; ++t) {
    weight += static_cast<uint64_t>(std::llabs(static_cast<long long>(kernel[t])));
  }
  constexpr uint64_t largest = std::is_signed_v<T> ? (uint64_t(1) << (8 * sizeof(T) - 1))
                                                   : (uint64_t(1) << (8 * sizeof(T))) - 1;
  const bool fits32 = weight <= (uint64_t(0x7FFFFFFF) / largest) && divisor < (1 << 20);
  std::vector<int32_t> column;
  std::vector<int32_t> row;
  if (fits32 && Separate(kernel, ks, column, row)) {
    bool positive = true;
    for (int32_t t = 0; t < taps; ++t) {
      positive = positive && kernel[t] >= 0;
    }
    if constexpr (std::is_unsigned_v<T>) {
      if (positive && weight * largest <= 0xFFFFu) {
        SeparableRows<T, uint16_t>(src, ss, dst, ds, roi, anchor, divisor, column, row);
        return ippStsNoErr;
      }
    }
    SeparableRows<T, uint32_t>(src, ss, dst, ds, roi, anchor, divisor, column, row);
    return ippStsNoErr;
  }
  if (fits32) {
    std::vector<int32_t> acc(static_cast<size_t>(roi.width));
    for (int32_t y = 0; y < roi.height; ++y) {
      Accumulate32(src, ss, y, roi.width, kernel, ks, anchor, acc.data());
      Finish32(acc.data(), Row(dst, ds, y), roi.width, divisor);
    }
    return ippStsNoErr;
  }
  std::vector<int64_t> acc(static_cast<size_t>(roi.width));
  for (int32_t y = 0; y < roi.height; ++y) {
    Row64(src, ss, y, roi.width, kernel, ks, anchor, divisor, acc.data(), Row(dst, ds, y));
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiFilter_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                            IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                            IppiPoint anchor, int32_t divisor)
{
  return FilterInteger(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor,
                       divisor);
}

IppStatus ippiFilter_16s_C1R(const Ipp16s* pSrc, int32_t srcStep, Ipp16s* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                             IppiPoint anchor, int32_t divisor)
{
  return FilterInteger(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor,
                       divisor);
}

IppStatus ippiFilter_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                             IppiPoint anchor, int32_t divisor)
{
  return FilterInteger(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor,
                       divisor);
}

// Products and partial sums in single precision, summed in kernel order from 0.
IppStatus ippiFilter_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32f* pKernel, IppiSize kernelSize,
                             IppiPoint anchor)
{
  if (IppStatus s =
          CheckKernelCall(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor);
      s != ippStsNoErr) {
    return s;
  }
  std::vector<float> acc(static_cast<size_t>(dstRoiSize.width));
  for (int32_t y = 0; y < dstRoiSize.height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int32_t j = 0; j < kernelSize.height; ++j) {
      for (int32_t i = 0; i < kernelSize.width; ++i) {
        const float k = pKernel[j * kernelSize.width + i];
        const float* s = TapRow(pSrc, srcStep, y, j, i, anchor);
        for (int32_t x = 0; x < dstRoiSize.width; ++x) {
          acc[x] = acc[x] + k * s[x];
        }
      }
    }
    std::copy(acc.begin(), acc.end(), Row(pDst, dstStep, y));
  }
  return ippStsNoErr;
}

} // extern "C"
