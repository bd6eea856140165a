// Fill, copy and mirror.

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppConvertAvx2.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Fills, copies and mirrors planes that are given by a start pointer and a row step, in templates
// that the C entry points at the end instantiate for each sample type. Each operation runs
// CheckPlanes first and returns its status before it touches a sample. Mirroring picks the source
// row by the flip and turns rows round with ReverseRow, which starts with AVX2 where allowed, goes
// on in 16-byte blocks and ends with single samples. ReverseRow reads from one end while it writes
// from the other, so the in-place form copies rows to scratch buffers first.
template <class T>
IppStatus SetPlane(T value, T* dst, int32_t step, IppiSize size)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, dst); s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    std::fill_n(Row(dst, step, y), size.width, value);
  }
  return ippStsNoErr;
}

template <class T>
IppStatus CopyPlane(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  const size_t bytes = sizeof(T) * static_cast<size_t>(size.width);
  // Steps count bytes. When both equal the row's bytes there are no gaps and the plane moves as
  // one block, such as 100 16-bit samples with a step of 200. Otherwise rows go one by one, which
  // leaves the destination's bytes beyond the width untouched.
  if (static_cast<size_t>(ss) == bytes && static_cast<size_t>(ds) == bytes) {
    std::memmove(dst, src, bytes * static_cast<size_t>(size.height));
    return ippStsNoErr;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    std::memmove(Row(dst, ds, y), Row(src, ss, y), bytes);
  }
  return ippStsNoErr;
}

// Words 0 1 2 3 4 5 6 7 become 6 7 4 5 2 3 0 1 when the 32-bit pairs are reversed, then 7 6 5 4 3
// 2 1 0 when the two words inside each pair are swapped.
inline __m128i ReverseWords(__m128i v)
{
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// The unnamed second parameter only selects the overload by sample type; ReverseRow passes T{} for
// it.
inline __m128i Reverse(__m128i v, uint16_t)
{
  return ReverseWords(v);
}

inline __m128i Reverse(__m128i v, uint8_t)
{
  v = ReverseWords(v);
  // The words are in reverse order by now, but the two bytes within each still have to change
  // places.
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Source and destination rows never overlap here.
template <class T>
void ReverseRow(const T* src, T* dst, int32_t w)
{
  constexpr int32_t lanes = 16 / sizeof(T);
  int32_t x = ipp::UseAvx2() ? ipp::ReverseAvx2(src, dst, w) : 0;
  for (; x + lanes <= w; x += lanes) {
    // The block for dst + x ends x samples before the end of the source row. With 20 8-bit samples
    // and no AVX2, x = 0 loads src[4..19], and the last loop fills dst[16..19] from src[3] down to
    // src[0].
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + w - x - lanes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Reverse(v, T{}));
  }
  for (; x < w; ++x) {
    dst[x] = src[w - 1 - x];
  }
}

template <class T>
IppStatus MirrorPlane(const T* src, int32_t ss, T* dst, int32_t ds, IppiSize size, IppiAxis flip)
{
  if (IppStatus s = ipp::CheckPlanes(size, {ss, ds}, src, dst); s != ippStsNoErr) {
    return s;
  }
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) {
    return ippStsBadArgErr;
  }
  const int32_t w = size.width;
  const int32_t h = size.height;
  for (int32_t y = 0; y < h; ++y) {
    // A vertical flip keeps the row order and reverses within rows; the other two take rows from
    // the bottom, so with h = 5 output row 0 reads row 4.
    const T* s = Row(src, ss, flip == ippAxsVertical ? y : h - 1 - y);
    T* d = Row(dst, ds, y);
    if (flip == ippAxsHorizontal) {
      std::memcpy(d, s, sizeof(T) * static_cast<size_t>(w));
    } else {
      ReverseRow(s, d, w);
    }
  }
  return ippStsNoErr;
}

template <class T>
IppStatus MirrorInPlace(T* plane, int32_t step, IppiSize size, IppiAxis flip)
{
  if (IppStatus s = ipp::CheckPlanes(size, {step}, plane); s != ippStsNoErr) {
    return s;
  }
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) {
    return ippStsBadArgErr;
  }
  const int32_t w = size.width;
  const int32_t h = size.height;
  std::vector<T> a(static_cast<size_t>(w));
  std::vector<T> b(static_cast<size_t>(w));
  if (flip == ippAxsVertical) {
    for (int32_t y = 0; y < h; ++y) {
      T* r = Row(plane, step, y);
      std::memcpy(a.data(), r, sizeof(T) * a.size());
      ReverseRow(a.data(), r, w);
    }
    return ippStsNoErr;
  }
  // Swap row pairs from the outside in; the middle row of an odd height only reverses.
  for (int32_t y = 0; y < h / 2; ++y) {
    T* top = Row(plane, step, y);
    T* bottom = Row(plane, step, h - 1 - y);
    // Both rows are saved before either is written, because each is the source of the other.
    std::memcpy(a.data(), top, sizeof(T) * a.size());
    std::memcpy(b.data(), bottom, sizeof(T) * b.size());
    if (flip == ippAxsHorizontal) {
      std::memcpy(top, b.data(), sizeof(T) * b.size());
      std::memcpy(bottom, a.data(), sizeof(T) * a.size());
    } else {
      ReverseRow(b.data(), top, w);
      ReverseRow(a.data(), bottom, w);
    }
  }
  // With h = 5 the loop swaps rows 0 and 4, then 1 and 3, and never reaches row 2. A horizontal
  // flip leaves that row as it is, so only the combined flip has work here.
  if ((h & 1) != 0 && flip == ippAxsBoth) {
    T* mid = Row(plane, step, h / 2);
    std::memcpy(a.data(), mid, sizeof(T) * a.size());
    ReverseRow(a.data(), mid, w);
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize)
{
  return SetPlane(value, pDst, dstStep, roiSize);
}
IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize)
{
  return SetPlane(value, pDst, dstStep, roiSize);
}
IppStatus ippiCopy_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                          IppiSize roiSize)
{
  return CopyPlane(pSrc, srcStep, pDst, dstStep, roiSize);
}
IppStatus ippiCopy_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                           IppiSize roiSize)
{
  return CopyPlane(pSrc, srcStep, pDst, dstStep, roiSize);
}
IppStatus ippiCopy_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                           IppiSize roiSize)
{
  return CopyPlane(pSrc, srcStep, pDst, dstStep, roiSize);
}
IppStatus ippiMirror_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                            IppiSize roiSize, IppiAxis flip)
{
  return MirrorPlane(pSrc, srcStep, pDst, dstStep, roiSize, flip);
}
IppStatus ippiMirror_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize, IppiAxis flip)
{
  return MirrorInPlace(pSrcDst, srcDstStep, roiSize, flip);
}
IppStatus ippiMirror_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                             IppiSize roiSize, IppiAxis flip)
{
  return MirrorPlane(pSrc, srcStep, pDst, dstStep, roiSize, flip);
}
IppStatus ippiMirror_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize, IppiAxis flip)
{
  return MirrorInPlace(pSrcDst, srcDstStep, roiSize, flip);
}

} // extern "C"
