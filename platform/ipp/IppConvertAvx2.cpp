// AVX2 row conversions and reversal. Built with -mavx2; entered only on processors with AVX2.

#include <immintrin.h>

#include "platform/ipp/IppConvertAvx2.h"

namespace ipp {

// Handles the leading part of a row in 256-bit steps, for widening 16-bit samples to float,
// narrowing floats to 16 bits and reversing sample order. Loads and stores are unaligned, so rows
// may start at any address. Each routine returns the number of samples done, which is 0 for a row
// shorter than one step, and the caller must finish the rest.
int32_t Widen16u32fAvx2(const uint16_t* s, float* d, int32_t w)
{
  int32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 8));
    _mm256_storeu_ps(d + x, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(a)));
    _mm256_storeu_ps(d + x + 8, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(b)));
  }
  return x;
}

// Clamped first (a not-a-number lane becomes 0: the maximum returns its second operand), then
// converted; the unsigned pack of clamped values is exact.
int32_t Float16uAvx2(const float* s, uint16_t* d, int32_t w, bool truncate)
{
  const __m256 lo = _mm256_setzero_ps();
  const __m256 hi = _mm256_set1_ps(65535.0f);
  int32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    __m256 a = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(s + x), lo), hi);
    __m256 b = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(s + x + 8), lo), hi);
    const __m256i ia = truncate ? _mm256_cvttps_epi32(a) : _mm256_cvtps_epi32(a);
    const __m256i ib = truncate ? _mm256_cvttps_epi32(b) : _mm256_cvtps_epi32(b);
    // The pack works within each 128-bit half and leaves the quarters in the order a low, b low, a
    // high, b high. 0xD8 swaps the middle two to restore sample order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(ia, ib), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), packed);
  }
  return x;
}

namespace {

// The byte shuffle cannot cross the 128-bit halves, so it reverses each half in place and 0x4E
// then swaps them.
inline __m256i ReverseBytes(__m256i v, const __m256i& mask)
{
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, mask), 0x4E);
}

// Loads blocks from the end of src and stores them from the start of dst. For 40 bytes, src[8..39]
// fills dst[0..31] and 32 is returned, leaving src[0..7] for dst[32..39]. The rows must not be the
// same, as later loads would meet samples already overwritten.
template <class T>
int32_t Reverse(const T* src, T* dst, int32_t w, __m256i mask)
{
  constexpr int32_t lanes = 32 / sizeof(T);
  int32_t x = 0;
  for (; x + lanes <= w; x += lanes) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + w - x - lanes));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), ReverseBytes(v, mask));
  }
  return x;
}

} // namespace

int32_t ReverseAvx2(const uint8_t* src, uint8_t* dst, int32_t w)
{
  const __m256i mask = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                                        14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return Reverse(src, dst, w, mask);
}

int32_t ReverseAvx2(const uint16_t* src, uint16_t* dst, int32_t w)
{
  // Indices go in pairs, low byte first, so samples change places while the two bytes of each keep
  // their order.
  const __m256i mask = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14,
                                        15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
  return Reverse(src, dst, w, mask);
}

} // namespace ipp
