// AVX2 vertical combination of resampled rows and linear halving. Built with -mavx2; entered only
// on processors with AVX2.

#include <immintrin.h>

#include "platform/ipp/IppResizeAvx2.h"

namespace {

// The vertical weights spread across registers once per row, so the pixel loops never touch the
// float array. A taps value of 1 or 2 selects a shorter sum in Combine; anything else is handled
// as four rows.
struct Weights
{
  __m256 w0, w1, w2, w3;
  int32_t taps;
};

// Weighted sum of eight samples starting at column x. With one tap the row comes back as it is and
// w0 is not applied.
inline __m256 Combine(const float* const* r, const Weights& w, int32_t x)
{
  if (w.taps == 1) {
    return _mm256_loadu_ps(r[0] + x);
  }
  const __m256 p = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r[0] + x), w.w0),
                                 _mm256_mul_ps(_mm256_loadu_ps(r[1] + x), w.w1));
  if (w.taps == 2) {
    return p;
  }
  // The sum is grouped as (r0 + r1) + (r2 + r3). Float addition is not associative, so regrouping
  // could change the last bit and break the match with the SSE2 forms.
  const __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r[2] + x), w.w2),
                                 _mm256_mul_ps(_mm256_loadu_ps(r[3] + x), w.w3));
  return _mm256_add_ps(p, q);
}

// Truncation after adding 0.5 rounds halves up, and clamping first keeps the truncated value
// non-negative: 254.5 gives 255, 255.4 stops at 255, -0.7 gives 0.
inline __m256i RoundClamp(__m256 v, __m256 hi)
{
  v = _mm256_add_ps(v, _mm256_set1_ps(0.5f));
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), hi);
  return _mm256_cvttps_epi32(v);
}

Weights MakeWeights(const float* wt, int32_t taps)
{
  Weights w;
  w.taps = taps;
  w.w0 = _mm256_set1_ps(wt[0]);
  w.w1 = _mm256_set1_ps(taps > 1 ? wt[1] : 0.0f);
  w.w2 = _mm256_set1_ps(taps > 2 ? wt[2] : 0.0f);
  // Any count above 2 reads wt[3], so the array must then hold four weights, just as Combine then
  // reads four rows.
  w.w3 = _mm256_set1_ps(taps > 2 ? wt[3] : 0.0f);
  return w;
}

} // namespace

namespace ipp {

int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint8_t* out,
                         int32_t count)
{
  const Weights w = MakeWeights(wt, taps);
  const __m256 hi = _mm256_set1_ps(255.0f);
  // The two packs work within 128-bit lanes and leave groups of four bytes as a0 b0 c0 d0 a1 b1 c1
  // d1; this order restores a0 a1 b0 b1 and so on.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int32_t x = 0;
  for (; x + 32 <= count; x += 32) {
    const __m256i a = RoundClamp(Combine(r, w, x), hi);
    const __m256i b = RoundClamp(Combine(r, w, x + 8), hi);
    const __m256i c = RoundClamp(Combine(r, w, x + 16), hi);
    const __m256i d = RoundClamp(Combine(r, w, x + 24), hi);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permutevar8x32_epi32(bytes, order));
  }
  // The length is a multiple of 32: a count of 100 returns 96 and the caller must finish the last
  // 4 samples.
  return x;
}

int32_t CombineStoreAvx2(const float* const* r, const float* wt, int32_t taps, uint16_t* out,
                         int32_t count)
{
  const Weights w = MakeWeights(wt, taps);
  const __m256 hi = _mm256_set1_ps(65535.0f);
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i a = RoundClamp(Combine(r, w, x), hi);
    const __m256i b = RoundClamp(Combine(r, w, x + 8), hi);
    // 0xD8 swaps the two middle quadwords, undoing the lane-wise interleaving of a and b.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
  }
  return x;
}

// Byte pairs summed by multiplying with ones (at most 4 x 255 in a word), 32 outputs per step.
int32_t HalveRowAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count)
{
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i two = _mm256_set1_epi16(2);
  auto half = [&](int32_t at) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
    const __m256i sum =
        _mm256_add_epi16(_mm256_maddubs_epi16(p, ones), _mm256_maddubs_epi16(q, ones));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
  };
  int32_t x = 0;
  for (; x + 32 <= count; x += 32) {
    // Each call turns 32 bytes per source row into 16 averages, so 32 outputs consume 64 source
    // bytes from a and from b.
    const __m256i packed = _mm256_packus_epi16(half(2 * x), half(2 * x + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return x;
}

// Word pairs summed in 32 bits, 16 outputs per step.
int32_t HalveRowAvx2(const uint16_t* a, const uint16_t* b, uint16_t* out, int32_t count)
{
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  const __m256i two = _mm256_set1_epi32(2);
  auto pairs = [&](__m256i v) {
    return _mm256_add_epi32(_mm256_and_si256(v, low), _mm256_srli_epi32(v, 16));
  };
  auto half = [&](int32_t at) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
    // The largest case is (4 x 65535 + 2) >> 2 = 65535, so the unsigned pack below never
    // saturates.
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(pairs(p), pairs(q)), two), 2);
  };
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i packed = _mm256_packus_epi32(half(2 * x), half(2 * x + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return x;
}

} // namespace ipp
