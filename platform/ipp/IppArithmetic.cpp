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
  // The check runs before any row pointer is formed, and its status goes back to the caller
  // unchanged, so a rejected call leaves the destination untouched. Callers such as AddC and MulC
  // do no checking of their own and depend on this one.
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    // Row pointers are worked out afresh for each y from that plane's own step, so source and
    // destination may have different steps. Samples past size.width in a row are neither read nor
    // written.
    const S* a = Row(src, ss, y);
    D* d = Row(dst, ds, y);
    for (int32_t x = 0; x < size.width; ++x) {
      // One sample is read and then written at the same index, which is what lets the in-place
      // forms pass a single plane twice. Planes that overlap at a shifted position have no such
      // guarantee, because a write could land on a sample still to be read.
      d[x] = f(a[x]);
    }
  }
  return ippStsNoErr;
}

// dst = f(a, b) over two planes of one sample type. The first plane always supplies the first
// argument of f, which matters to callers whose operation is not symmetric, such as SubInPlace.
template <class T, class F>
IppStatus Binary(const T* a, int32_t as, const T* b, int32_t bs, T* dst, int32_t ds, IppiSize size,
                 F f)
{
  // All three steps and pointers are checked in one call, before the loops touch memory. When an
  // in-place form passes one plane as both operand and destination, that plane simply appears
  // twice here.
  if (IppStatus s = ipp::CheckPlanes(size, {as, bs, ds}, a, b, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    const T* p = Row(a, as, y);
    const T* q = Row(b, bs, y);
    T* d = Row(dst, ds, y);
    for (int32_t x = 0; x < size.width; ++x) {
      // Both operands are read before the store, so dst may be the same plane as a or b, provided
      // it has the same start and step.
      d[x] = f(p[x], q[x]);
    }
  }
  return ippStsNoErr;
}

// src + value. The template's name is also the op argument of VX_CONST_SFS, which uses it both to
// call this function and to build the exported name, so the two must be renamed together. The same
// holds for SubC, MulC and Mul.
template <class T>
IppStatus AddC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  // With a zero scale factor the sum needs no scaling, so ScaleRound is left out of the per-sample
  // work. The test is made once per call, not once per sample. A negative factor takes the general
  // path below, as a positive one does.
  if (sf == 0) {
    return Unary(src, ss, dst, ds, size,
                 [value](T v) { return ipp::SaturateTo<T>(int64_t(v) + int64_t(value)); });
  }
  // The sum is formed in 64 bits and scaled before it is narrowed. For 8u samples 200 + 100 with a
  // scale factor of 1, ScaleRound receives the full 300; narrowing first would lose the part above
  // 255.
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) + int64_t(value), sf));
  });
}

template <class T>
IppStatus SubC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  // The difference is signed even for unsigned samples: 10 - 20 reaches ScaleRound as -10, and
  // only SaturateTo brings the result back to the range of T.
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) - int64_t(value), sf));
  });
}

template <class T>
IppStatus MulC(const T* src, int32_t ss, T value, T* dst, int32_t ds, IppiSize size, int32_t sf)
{
  // Widening each factor before the multiplication is essential for 16u. 65535 * 65535 is
  // 4294836225, which does not fit in the 32-bit int that both factors would otherwise be promoted
  // to.
  return Unary(src, ss, dst, ds, size, [value, sf](T v) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(v) * int64_t(value), sf));
  });
}

template <class T>
IppStatus Mul(const T* a, int32_t as, const T* b, int32_t bs, T* dst, int32_t ds, IppiSize size,
              int32_t sf)
{
  // The product is taken in 64 bits for the same reason as in MulC. Multiplication is symmetric,
  // so it does not matter which operand the in-place form puts first.
  return Binary(a, as, b, bs, dst, ds, size, [sf](T p, T q) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(p) * int64_t(q), sf));
  });
}

// pSrcDst - pSrc.
template <class T>
IppStatus SubInPlace(const T* src, int32_t ss, T* srcDst, int32_t sds, IppiSize size, int32_t sf)
{
  // The operands are swapped relative to the parameter list: srcDst goes first so that it becomes
  // p, the minuend. With 50 in srcDst and 20 in src, the value scaled is 30; passing src first
  // would give -30.
  return Binary(srcDst, sds, src, ss, srcDst, sds, size, [sf](T p, T q) {
    return ipp::SaturateTo<T>(ipp::ScaleRound(int64_t(p) - int64_t(q), sf));
  });
}

// Samples below lt become valueLt, samples above gt become valueGt, and the rest are copied. The
// four trailing parameters share type T, so a mistaken order still compiles; each limit is
// followed by its replacement.
template <class T>
IppStatus Threshold(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, T lt, T valueLt,
                    T gt, T valueGt)
{
  // Unary repeats this check, but making it here first means that a bad plane is reported ahead of
  // a bad pair of thresholds when a call has both.
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  // Equal limits are accepted; then only samples equal to that limit pass unchanged. Crossed
  // limits are refused because a sample lying between them would satisfy both tests.
  if (gt < lt) {
    return ippStsThresholdErr;
  }
  // Both comparisons are strict, so samples equal to a limit are kept. With lt 50, valueLt 0, gt
  // 200 and valueGt 255, the samples 30, 50, 200 and 230 become 0, 50, 200 and 255. A replacement
  // is not tested again, so a valueLt above gt is stored as it is.
  return Unary(src, ss, dst, ds, size,
               [=](T v) { return v < lt ? valueLt : (v > gt ? valueGt : v); });
}

} // namespace

// The exported forms: each family is one template above, instantiated per sample type; the
// in-place form passes its plane as both source and destination.

// Operations with a constant and a scale factor (8u and 16u).
#define VX_CONST_SFS(op, t)                                                                        \
  IppStatus ippi##op##_##t##_C1RSfs(const Ipp##t* pSrc, int32_t srcStep, Ipp##t value,             \
                                    Ipp##t* pDst, int32_t dstStep, IppiSize roiSize,               \
                                    int32_t scaleFactor)                                           \
  {                                                                                                \
    return op(pSrc, srcStep, value, pDst, dstStep, roiSize, scaleFactor);                          \
  }                                                                                                \
  IppStatus ippi##op##_##t##_C1IRSfs(Ipp##t value, Ipp##t* pSrcDst, int32_t srcDstStep,            \
                                     IppiSize roiSize, int32_t scaleFactor)                        \
  {                                                                                                \
    return op<Ipp##t>(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize, scaleFactor);      \
  }

// Operations with a constant, no scale factor (the in-place form drops the source).
#define VX_CONST(op, t, expr)                                                                      \
  IppStatus ippi##op##_##t##_C1R(const Ipp##t* pSrc, int32_t srcStep, Ipp##t value, Ipp##t* pDst,  \
                                 int32_t dstStep, IppiSize roiSize)                                \
  {                                                                                                \
    return Unary(pSrc, srcStep, pDst, dstStep, roiSize,                                            \
                 [value](Ipp##t v) { return static_cast<Ipp##t>(expr); });                         \
  }                                                                                                \
  IppStatus ippi##op##_##t##_C1IR(Ipp##t value, Ipp##t* pSrcDst, int32_t srcDstStep,               \
                                  IppiSize roiSize)                                                \
  {                                                                                                \
    return ippi##op##_##t##_C1R(pSrcDst, srcDstStep, value, pSrcDst, srcDstStep, roiSize);         \
  }

// Operations of two planes with a scale factor.
#define VX_BINARY_SFS(op, t)                                                                       \
  IppStatus ippi##op##_##t##_C1RSfs(const Ipp##t* pSrc1, int32_t src1Step, const Ipp##t* pSrc2,    \
                                    int32_t src2Step, Ipp##t* pDst, int32_t dstStep,               \
                                    IppiSize roiSize, int32_t scaleFactor)                         \
  {                                                                                                \
    return op(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, scaleFactor);              \
  }                                                                                                \
  IppStatus ippi##op##_##t##_C1IRSfs(const Ipp##t* pSrc, int32_t srcStep, Ipp##t* pSrcDst,         \
                                     int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor)    \
  {                                                                                                \
    return op<Ipp##t>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,            \
                      scaleFactor);                                                                \
  }

// Operations of two planes, no scale factor: a and b are the samples of the first and second.
#define VX_BINARY_R(op, t, expr)                                                                   \
  IppStatus ippi##op##_##t##_C1R(const Ipp##t* pSrc1, int32_t src1Step, const Ipp##t* pSrc2,       \
                                 int32_t src2Step, Ipp##t* pDst, int32_t dstStep,                  \
                                 IppiSize roiSize)                                                 \
  {                                                                                                \
    return Binary(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize,                        \
                  [](Ipp##t a, Ipp##t b) { return static_cast<Ipp##t>(expr); });                   \
  }
// The in-place form is separate from VX_BINARY_R so that an operation can export either one alone,
// as AbsDiff and MinEvery do. Here a comes from pSrc and b from pSrcDst, so an expression that is
// not symmetric must be written with that order in mind.
#define VX_BINARY_IR(op, t, expr)                                                                  \
  IppStatus ippi##op##_##t##_C1IR(const Ipp##t* pSrc, int32_t srcStep, Ipp##t* pSrcDst,            \
                                  int32_t srcDstStep, IppiSize roiSize)                            \
  {                                                                                                \
    return Binary(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize,                \
                  [](Ipp##t a, Ipp##t b) { return static_cast<Ipp##t>(expr); });                   \
  }

// Both forms keep the limit and value pairs in the order Threshold expects. The in-place form
// gives the same plane as source and destination, which Unary permits.
#define VX_THRESHOLD(t)                                                                            \
  IppStatus ippiThreshold_LTValGTVal_##t##_C1R(                                                    \
      const Ipp##t* pSrc, int32_t srcStep, Ipp##t* pDst, int32_t dstStep, IppiSize roiSize,        \
      Ipp##t thresholdLT, Ipp##t valueLT, Ipp##t thresholdGT, Ipp##t valueGT)                      \
  {                                                                                                \
    return Threshold(pSrc, srcStep, pDst, dstStep, roiSize, thresholdLT, valueLT, thresholdGT,     \
                     valueGT);                                                                     \
  }                                                                                                \
  IppStatus ippiThreshold_LTValGTVal_##t##_C1IR(                                                   \
      Ipp##t* pSrcDst, int32_t srcDstStep, IppiSize roiSize, Ipp##t thresholdLT, Ipp##t valueLT,   \
      Ipp##t thresholdGT, Ipp##t valueGT)                                                          \
  {                                                                                                \
    return Threshold<Ipp##t>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, thresholdLT,       \
                             valueLT, thresholdGT, valueGT);                                       \
  }

extern "C" {

// The 32f forms work directly in floating point, with no scale factor and no saturation. C linkage
// rules out overloading, so the sample type and the form are part of each exported name.
VX_BINARY_R(Add, 32f, a + b)
VX_BINARY_IR(Add, 32f, a + b)
VX_CONST_SFS(AddC, 8u)
VX_CONST_SFS(AddC, 16u)
VX_CONST(AddC, 32f, v + value)

IppStatus ippiSub_8u_C1IRSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst, int32_t srcDstStep,
                             IppiSize roiSize, int32_t scaleFactor)
{
  // Written out by hand because the in-place half of VX_BINARY_SFS would put pSrc first and so
  // reverse the subtraction.
  return SubInPlace(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
IppStatus ippiSub_16u_C1IRSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor)
{
  return SubInPlace(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
// SubC subtracts the constant from the sample, in both forms. Further down, AbsDiff picks its
// subtraction order by comparison, so 10 and 200 give 200 - 10 = 190 and never a negative value
// before the cast back to the sample type.
VX_CONST_SFS(SubC, 8u)
VX_CONST_SFS(SubC, 16u)

VX_CONST_SFS(MulC, 8u)
VX_CONST_SFS(MulC, 16u)
VX_CONST(MulC, 32f, value* v)
VX_BINARY_SFS(Mul, 8u)
VX_BINARY_SFS(Mul, 16s)
VX_BINARY_SFS(Mul, 16u)
VX_BINARY_R(Mul, 32f, a* b)
VX_BINARY_IR(Mul, 32f, a* b)

VX_CONST(XorC, 8u, v ^ value)
VX_CONST(XorC, 16u, v ^ value)
VX_BINARY_R(AbsDiff, 8u, a > b ? a - b : b - a)
VX_BINARY_R(AbsDiff, 16u, a > b ? a - b : b - a)

VX_BINARY_IR(MinEvery, 8u, a < b ? a : b)
VX_BINARY_IR(MaxEvery, 8u, a > b ? a : b)
VX_BINARY_IR(MinEvery, 16u, a < b ? a : b)
VX_BINARY_IR(MaxEvery, 16u, a > b ? a : b)

VX_THRESHOLD(8u)
VX_THRESHOLD(16u)
VX_THRESHOLD(32f)

} // extern "C"
