// Sample type conversions.

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppConvertAvx2.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Converts single-channel images between sample types, one row at a time. Each exported function
// passes a row routine to ConvertRows, which checks size, steps and pointers before calling it
// with the row pointers and the width. Widening conversions are exact, while narrowing ones clamp
// to the destination range. The vectorised routines process whole blocks and leave the rest of the
// row to a scalar loop; two of them first let an AVX2 routine do a prefix and continue at the
// index it returns.
template <class S, class D, class F>
IppStatus ConvertRows(const S* src, int32_t ss, D* dst, int32_t ds, IppiSize size, F rowFn)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    rowFn(Row(src, ss, y), Row(dst, ds, y), size.width);
  }
  return ippStsNoErr;
}

// Used only for type pairs where the destination holds each source value exactly, so it needs
// neither rounding nor clamping. Float represents all 16-bit integers.
template <class S, class D>
void Widen(const S* s, D* d, int32_t w)
{
  for (int32_t x = 0; x < w; ++x) {
    d[x] = static_cast<D>(s[x]);
  }
}

// Nearest integer, ties to even, in the default rounding mode of the vector unit; the scalar
// tail uses the same rule so every sample of a row agrees.
template <class D>
inline D RoundSaturateScalar(float v, float lo, float hi, IppRoundMode mode)
{
  // A not-a-number would pass both comparisons below unchanged, and converting it to an integer is
  // undefined, so it becomes lo, as in the vector path.
  if (std::isnan(v)) {
    return static_cast<D>(lo);
  }
  // Clamping comes before the integer conversion because a value such as 1e10 does not fit
  // int32_t. The bounds are whole numbers, so rounding afterwards cannot leave the range.
  v = v < lo ? lo : (v > hi ? hi : v);
  // A value of 2.5 gives 2 in either mode; 3.5 gives 3 with ippRndZero and 4 otherwise.
  const float r = mode == ippRndZero ? std::trunc(v) : std::nearbyint(v);
  return static_cast<D>(static_cast<int32_t>(r));
}

// Clamped first (a not-a-number lane becomes lo: the maximum returns its second operand),
// then converted; truncation for ippRndZero.
inline __m128i RoundClamp4(const float* s, __m128 lo, __m128 hi, bool truncate)
{
  // The operand order matters: with lo first, a not-a-number lane would survive the maximum.
  // Out-of-range lanes must be gone before the conversion, which would turn them into 0x80000000.
  __m128 v = _mm_max_ps(_mm_loadu_ps(s), lo);
  v = _mm_min_ps(v, hi);
  return truncate ? _mm_cvttps_epi32(v) : _mm_cvtps_epi32(v);
}

// Takes 16 floats per step and narrows them in two packs, 32 to 16 and 16 to 8 bits. The lanes are
// already within 0..255, so neither pack changes a value, and sample order is kept.
void Float8u(const float* s, uint8_t* d, int32_t w, IppRoundMode mode)
{
  const __m128 lo = _mm_set1_ps(0.0f);
  const __m128 hi = _mm_set1_ps(255.0f);
  const bool truncate = mode == ippRndZero;
  int32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i a = RoundClamp4(s + x, lo, hi, truncate);
    const __m128i b = RoundClamp4(s + x + 4, lo, hi, truncate);
    const __m128i c = RoundClamp4(s + x + 8, lo, hi, truncate);
    const __m128i e = RoundClamp4(s + x + 12, lo, hi, truncate);
    const __m128i ab = _mm_packs_epi32(a, b);
    const __m128i ce = _mm_packs_epi32(c, e);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(ab, ce));
  }
  for (; x < w; ++x) {
    d[x] = RoundSaturateScalar<uint8_t>(s[x], 0.0f, 255.0f, mode);
  }
}

void Float16u(const float* s, uint16_t* d, int32_t w, IppRoundMode mode)
{
  const __m128 lo = _mm_set1_ps(0.0f);
  const __m128 hi = _mm_set1_ps(65535.0f);
  // SSE2 has only a signed pack from 32 to 16 bits, which would cut values above 32767.
  // Subtracting 32768 moves the range to -32768..32767, and flipping the top bit after the pack
  // moves it back: 40000 becomes 7232 (0x1C40), then 0x9C40, which is 40000.
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  const bool truncate = mode == ippRndZero;
  // The AVX2 routine returns how many samples it finished, so the loops below take up the row at x
  // and also serve processors without AVX2.
  int32_t x = ipp::UseAvx2() ? ipp::Float16uAvx2(s, d, w, truncate) : 0;
  for (; x + 8 <= w; x += 8) {
    const __m128i a = _mm_sub_epi32(RoundClamp4(s + x, lo, hi, truncate), bias);
    const __m128i b = _mm_sub_epi32(RoundClamp4(s + x + 4, lo, hi, truncate), bias);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_xor_si128(_mm_packs_epi32(a, b), flip));
  }
  for (; x < w; ++x) {
    d[x] = RoundSaturateScalar<uint16_t>(s[x], 0.0f, 65535.0f, mode);
  }
}

// The clamped range is that of the signed pack, so no bias is needed here. A not-a-number sample
// becomes -32768, not 0.
void Float16s(const float* s, int16_t* d, int32_t w, IppRoundMode mode)
{
  const __m128 lo = _mm_set1_ps(-32768.0f);
  const __m128 hi = _mm_set1_ps(32767.0f);
  const bool truncate = mode == ippRndZero;
  int32_t x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m128i a = RoundClamp4(s + x, lo, hi, truncate);
    const __m128i b = RoundClamp4(s + x + 4, lo, hi, truncate);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packs_epi32(a, b));
  }
  for (; x < w; ++x) {
    d[x] = RoundSaturateScalar<int16_t>(s[x], -32768.0f, 32767.0f, mode);
  }
}

// The row routines treat any mode other than ippRndZero as rounding to nearest, so unknown values
// have to be refused before they get there.
bool ModeValid(IppRoundMode mode)
{
  return mode == ippRndNear || mode == ippRndZero;
}

} // namespace

extern "C" {

IppStatus ippiConvert_8u16u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize, Widen<uint8_t, uint16_t>);
}

IppStatus ippiConvert_16u8u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize,
                     [](const uint16_t* s, uint8_t* d, int32_t w) {
                       for (int32_t x = 0; x < w; ++x) {
                         // Saturates instead of keeping the low byte: 300 gives 255, not 44.
                         d[x] = static_cast<uint8_t>(s[x] < 255 ? s[x] : 255);
                       }
                     });
}

IppStatus ippiConvert_8u32f_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize, Widen<uint8_t, float>);
}

IppStatus ippiConvert_16u32f_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                 IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize,
                     [](const uint16_t* s, float* d, int32_t w) {
                       const __m128i zero = _mm_setzero_si128();
                       int32_t x = ipp::UseAvx2() ? ipp::Widen16u32fAvx2(s, d, w) : 0;
                       for (; x + 8 <= w; x += 8) {
                         const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                         // Interleaving with zero extends the samples to 32 bits without sign, so
                         // 65535 stays positive in the signed conversion to float. The low half
                         // gives the first four samples and the high half the next four.
                         _mm_storeu_ps(d + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
                         _mm_storeu_ps(d + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
                       }
                       for (; x < w; ++x) {
                         d[x] = static_cast<float>(s[x]);
                       }
                     });
}

IppStatus ippiConvert_16s32f_C1R(const Ipp16s* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                 IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize, Widen<int16_t, float>);
}

IppStatus ippiConvert_8u32s_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp32s* pDst, int32_t dstStep,
                                IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize, Widen<uint8_t, int32_t>);
}

IppStatus ippiConvert_16u32s_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp32s* pDst, int32_t dstStep,
                                 IppiSize roiSize)
{
  return ConvertRows(pSrc, srcStep, pDst, dstStep, roiSize, Widen<uint16_t, int32_t>);
}

// Float to integer samples: the rounding mode is checked before any plane is read.
#define VX_FLOAT_TO_INTEGER(t, T, rowFn)                                                           \
  IppStatus ippiConvert_32f##t##_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp##t* pDst,            \
                                     int32_t dstStep, IppiSize roiSize, IppRoundMode roundMode)    \
  {                                                                                                \
    if (!ModeValid(roundMode)) {                                                                   \
      return ippStsBadArgErr;                                                                      \
    }                                                                                              \
    return ConvertRows(                                                                            \
        pSrc, srcStep, pDst, dstStep, roiSize,                                                     \
        [roundMode](const float* s, T* d, int32_t w) { rowFn(s, d, w, roundMode); });              \
  }
// Each line defines one exported function. A bad rounding mode is reported ahead of null pointers
// or bad sizes, since ConvertRows checks those later.
VX_FLOAT_TO_INTEGER(8u, uint8_t, Float8u)
VX_FLOAT_TO_INTEGER(16u, uint16_t, Float16u)
VX_FLOAT_TO_INTEGER(16s, int16_t, Float16s)
#undef VX_FLOAT_TO_INTEGER

} // extern "C"
