// Arithmetic, logic, every-sample minimum and maximum, and thresholds.

#include <cmath>
#include <cstdlib>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// dst = f(src) over a plane; the source row is read in full before the destination sample of
// the same index is written, so src may equal dst.
template <class S, class D, class F>
IppStatus Unary(const S* src, int32_t ss, D* dst, int32_t ds, IppiSize size, F f)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    const S* a = Row(src, ss, y);
    D* d = Row(dst, ds, y);
    for (int32_t x = 0; x < size.width; ++x) {
      d[x] = f(a[x]);
    }
  }
  return ippStsNoErr;
}

template <class T, class F>
IppStatus Binary(const T* a, int32_t as, const T* b, int32_t bs, T* dst, int32_t ds, IppiSize size,
                 F f)
{
  if (IppStatus s = ipp::CheckPlanes(size, {as, bs, ds}, a, b, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    const T* p = Row(a, as, y);
    const T* q = Row(b, bs, y);
    T* d = Row(dst, ds, y);
    for (int32_t x = 0; x < size.width; ++x) {
      d[x] = f(p[x], q[x]);
    }
  }
  return ippStsNoErr;
}

template <class T>
IppStatus AddC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  if (sf == 0) {
    return Unary(src, ss, dst, ds, size,
                 [value](T v) { return ipp::SaturateTo<T>(int64_t(v) + int64_t(value)); });
  }
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) + int64_t(value), sf));
  });
}

template <class T>
IppStatus SubC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) - int64_t(value), sf));
  });
}

template <class T>
IppStatus MulC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) * int64_t(value), sf));
  });
}

template <class T>
IppStatus Mul(const T* a, int32_t as, const T* b, int32_t bs, T* dst, int32_t ds, IppiSize size,
              int32_t sf)
{
  return Binary(a, as, b, bs, dst, ds, size, [sf](T p, T q) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(p) * int64_t(q), sf));
  });
}

// pSrcDst - pSrc.
template <class T>
IppStatus SubInPlace(const T* src, int32_t ss, T* srcDst, int32_t sds, IppiSize size, int32_t sf)
{
  return Binary(srcDst, sds, src, ss, srcDst, sds, size, [sf](T p, T q) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(p) - int64_t(q), sf));
  });
}

template <class T>
IppStatus Threshold(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, T lt, T valueLt,
                    T gt, T valueGt)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  if (gt < lt) {
    return ippStsThresholdErr;
  }
  return Unary(src, ss, dst, ds, size,
               [=](T v) { return v < lt ? valueLt : (v > gt ? valueGt : v); });
}

} // namespace

extern "C" {

IppStatus ippiAdd_32f_C1R(const Ipp32f* pSrc1, int32_t src1Step, const Ipp32f* pSrc2,
                          int32_t src2Step, Ipp32f* pDst, int32_t dstStep, IppiSize roiSize)
{
  return Binary(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize,
                [](float a, float b) { return a + b; });
}
IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pSrcDst, int32_t srcDstStep,
                           IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](float a, float b) { return a + b; });
}
IppStatus ippiAddC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return AddC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiAddC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor)
{
  return AddC<Ipp8u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiAddC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return AddC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiAddC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor)
{
  return AddC<Ipp16u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f value, Ipp32f* pDst,
                           int32_t dstStep, IppiSize roiSize)
{
  return Unary(pSrc, srcStep, pDst, dstStep, roiSize, [value](float v) { return v + value; });
}
IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize)
{
  return Unary<float>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                      [value](float v) { return v + value; });
}
IppStatus ippiSub_8u_C1IRSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst, int32_t srcDstStep,
                             IppiSize roiSize, int32_t scaleFactor)
{
  return SubInPlace(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiSub_16u_C1IRSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return SubInPlace(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiSubC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return SubC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiSubC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor)
{
  return SubC<Ipp8u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiSubC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return SubC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiSubC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor)
{
  return SubC<Ipp16u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMulC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return MulC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiMulC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor)
{
  return MulC<Ipp8u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMulC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return MulC(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiMulC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor)
{
  return MulC<Ipp16u>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMulC_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f value, Ipp32f* pDst,
                           int32_t dstStep, IppiSize roiSize)
{
  return Unary(pSrc, srcStep, pDst, dstStep, roiSize, [value](float v) { return value * v; });
}
IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize)
{
  return Unary<float>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                      [value](float v) { return value * v; });
}
IppStatus ippiMul_8u_C1RSfs(const Ipp8u* pSrc1, int32_t src1Step, const Ipp8u* pSrc2,
                            int32_t src2Step, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize,
                            int32_t scaleFactor)
{
  return Mul(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_8u_C1IRSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst, int32_t srcDstStep,
                             IppiSize roiSize, int32_t scaleFactor)
{
  return Mul<Ipp8u>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_16s_C1RSfs(const Ipp16s* pSrc1, int32_t src1Step, const Ipp16s* pSrc2,
                             int32_t src2Step, Ipp16s* pDst, int32_t dstStep, IppiSize roiSize,
                             int32_t scaleFactor)
{
  return Mul(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_16s_C1IRSfs(const Ipp16s* pSrc, int32_t srcStep, Ipp16s* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return Mul<Ipp16s>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_16u_C1RSfs(const Ipp16u* pSrc1, int32_t src1Step, const Ipp16u* pSrc2,
                             int32_t src2Step, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize,
                             int32_t scaleFactor)
{
  return Mul(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_16u_C1IRSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return Mul<Ipp16u>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int32_t src1Step, const Ipp32f* pSrc2,
                          int32_t src2Step, Ipp32f* pDst, int32_t dstStep, IppiSize roiSize)
{
  return Binary(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize,
                [](float a, float b) { return a * b; });
}
IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pSrcDst, int32_t srcDstStep,
                           IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](float a, float b) { return a * b; });
}
IppStatus ippiXorC_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                          int32_t dstStep, IppiSize roiSize)
{
  return Unary(pSrc, srcStep, pDst, dstStep, roiSize,
               [value](Ipp8u v) { return static_cast<Ipp8u>(v ^ value); });
}
IppStatus ippiXorC_8u_C1IR(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize)
{
  return ippiXorC_8u_C1R(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiXorC_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                           int32_t dstStep, IppiSize roiSize)
{
  return Unary(pSrc, srcStep, pDst, dstStep, roiSize,
               [value](Ipp16u v) { return static_cast<Ipp16u>(v ^ value); });
}
IppStatus ippiXorC_16u_C1IR(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize)
{
  return ippiXorC_16u_C1R(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);
}
IppStatus ippiAbsDiff_8u_C1R(const Ipp8u* pSrc1, int32_t src1Step, const Ipp8u* pSrc2,
                             int32_t src2Step, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize)
{
  return Binary(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize,
                [](Ipp8u a, Ipp8u b) { return static_cast<Ipp8u>(a > b ? a - b : b - a); });
}
IppStatus ippiAbsDiff_16u_C1R(const Ipp16u* pSrc1, int32_t src1Step, const Ipp16u* pSrc2,
                              int32_t src2Step, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize)
{
  return Binary(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize,
                [](Ipp16u a, Ipp16u b) { return static_cast<Ipp16u>(a > b ? a - b : b - a); });
}
IppStatus ippiMinEvery_8u_C1IR(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst,
                               int32_t srcDstStep, IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](Ipp8u a, Ipp8u b) { return a < b ? a : b; });
}
IppStatus ippiMaxEvery_8u_C1IR(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst,
                               int32_t srcDstStep, IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](Ipp8u a, Ipp8u b) { return a > b ? a : b; });
}
IppStatus ippiMinEvery_16u_C1IR(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                                int32_t srcDstStep, IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](Ipp16u a, Ipp16u b) { return a < b ? a : b; });
}
IppStatus ippiMaxEvery_16u_C1IR(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                                int32_t srcDstStep, IppiSize roiSize)
{
  return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,
                [](Ipp16u a, Ipp16u b) { return a > b ? a : b; });
}

IppStatus ippiThreshold_LTValGTVal_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst,
                                          int32_t dstStep, IppiSize roiSize, Ipp8u thresholdLT,
                                          Ipp8u valueLT, Ipp8u thresholdGT, Ipp8u valueGT)
{
  return Threshold(pSrc, srcStep, pDst, dstStep, roiSize, thresholdLT, valueLT, thresholdGT,
                   valueGT);
}
IppStatus ippiThreshold_LTValGTVal_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                           Ipp8u thresholdLT, Ipp8u valueLT, Ipp8u thresholdGT,
                                           Ipp8u valueGT)
{
  return Threshold<Ipp8u>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, thresholdLT, valueLT,
                          thresholdGT, valueGT);
}
IppStatus ippiThreshold_LTValGTVal_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst,
                                           int32_t dstStep, IppiSize roiSize, Ipp16u thresholdLT,
                                           Ipp16u valueLT, Ipp16u thresholdGT, Ipp16u valueGT)
{
  return Threshold(pSrc, srcStep, pDst, dstStep, roiSize, thresholdLT, valueLT, thresholdGT,
                   valueGT);
}
IppStatus ippiThreshold_LTValGTVal_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                            Ipp16u thresholdLT, Ipp16u valueLT, Ipp16u thresholdGT,
                                            Ipp16u valueGT)
{
  return Threshold<Ipp16u>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, thresholdLT, valueLT,
                           thresholdGT, valueGT);
}
IppStatus ippiThreshold_LTValGTVal_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst,
                                           int32_t dstStep, IppiSize roiSize, Ipp32f thresholdLT,
                                           Ipp32f valueLT, Ipp32f thresholdGT, Ipp32f valueGT)
{
  return Threshold(pSrc, srcStep, pDst, dstStep, roiSize, thresholdLT, valueLT, thresholdGT,
                   valueGT);
}
IppStatus ippiThreshold_LTValGTVal_32f_C1IR(Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                            Ipp32f thresholdLT, Ipp32f valueLT, Ipp32f thresholdGT,
                                            Ipp32f valueGT)
{
  return Threshold<Ipp32f>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, thresholdLT, valueLT,
                           thresholdGT, valueGT);
}

} // extern "C"
