#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "foundations/imaging/kernels/generic/BlendBaseTemplate.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"

namespace velor::imaging::mmx {

// One 8-bit blend block of 16: d = (y (256 - k) + x k + 128) >> 8, which is
// y + (((x - y) k + 128) >> 8) rearranged so that every term stays unsigned 16-bit.
inline __m128i Blend8Half(__m128i x, __m128i y, __m128i k)
{
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), k);
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(y, inverse), _mm_mullo_epi16(x, k));
  sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
  return _mm_srli_epi16(sum, 8);
}

inline __m128i BlendVector8u(__m128i x, __m128i y, __m128i k)
{
  const __m128i z = _mm_setzero_si128();
  const __m128i lo =
      Blend8Half(_mm_unpacklo_epi8(x, z), _mm_unpacklo_epi8(y, z), _mm_unpacklo_epi8(k, z));
  const __m128i hi =
      Blend8Half(_mm_unpackhi_epi8(x, z), _mm_unpackhi_epi8(y, z), _mm_unpackhi_epi8(k, z));
  return _mm_packus_epi16(lo, hi);
}

// 16-bit samples: the same sum in 32-bit lanes from 16 x 16 products (low and high halves).
inline __m128i Products32(__m128i a, __m128i b, bool high)
{
  const __m128i lo = _mm_mullo_epi16(a, b);
  const __m128i hi = _mm_mulhi_epu16(a, b);
  return high ? _mm_unpackhi_epi16(lo, hi) : _mm_unpacklo_epi16(lo, hi);
}

inline __m128i BlendVector16u(__m128i x, __m128i y, __m128i k16)
{
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), k16);
  const __m128i round = _mm_set1_epi32(128);
  __m128i lo = _mm_add_epi32(Products32(y, inverse, false), Products32(x, k16, false));
  __m128i hi = _mm_add_epi32(Products32(y, inverse, true), Products32(x, k16, true));
  lo = _mm_srli_epi32(_mm_add_epi32(lo, round), 8);
  hi = _mm_srli_epi32(_mm_add_epi32(hi, round), 8);
  // Results are at most 65535: biased into the signed range, packed, and unbiased.
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

// The vector forms of the blend template. BlendMMX8u8u does its eight-sample block with the
// vector registers; both classes also carry the row loop, sixteen bytes per step.
template <class T, class W>
class BlendBaseMMXTemplate : public BlendBaseTemplate<T, W>
{
public:
  // One row: vector steps, then an eight-sample block, then sample by sample. A null operand
  // row stands for its constant, replicated once into a block of eight.
  void BlendRow(const BlendArgs<T>& p, const T* ra, const T* rb, const W* rw, T* rd, int32_t w);
};

class BlendMMX8u8u final : public BlendBaseMMXTemplate<uint8_t, uint8_t>
{
public:
  void Blend8(const uint8_t* x, const uint8_t* y, const uint8_t* k, uint8_t* d) override
  {
    const __m128i vx = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x));
    const __m128i vy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y));
    const __m128i vk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), BlendVector8u(vx, vy, vk));
  }
};

class BlendMMX16u8u final : public BlendBaseMMXTemplate<uint16_t, uint8_t>
{
};

template <class T, class W>
void BlendBaseMMXTemplate<T, W>::BlendRow(const BlendArgs<T>& p, const T* ra, const T* rb,
                                          const W* rw, T* rd, int32_t w)
{
  constexpr int32_t lanes = 16 / sizeof(T);
  const __m128i constA = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(p.constA))
                                        : _mm_set1_epi16(static_cast<int16_t>(p.constA));
  const __m128i constB = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(p.constB))
                                        : _mm_set1_epi16(static_cast<int16_t>(p.constB));
  int32_t x = 0;
  for (; x + lanes <= w; x += lanes) {
    const __m128i va = ra != nullptr ? Load(ra + x) : constA;
    const __m128i vb = rb != nullptr ? Load(rb + x) : constB;
    if constexpr (sizeof(T) == 1) {
      const __m128i vk =
          rw != nullptr ? Load(rw + x) : _mm_set1_epi8(static_cast<char>(p.constWeight));
      Store(rd + x, BlendVector8u(va, vb, vk));
    } else {
      __m128i vk;
      if (rw != nullptr) {
        vk = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rw + x)),
                               _mm_setzero_si128());
      } else {
        vk = _mm_set1_epi16(p.constWeight);
      }
      Store(rd + x, BlendVector16u(va, vb, vk));
    }
  }
  if (x + 8 <= w) {
    T blockA[8];
    T blockB[8];
    W blockW[8];
    for (int32_t i = 0; i < 8; ++i) {
      blockA[i] = p.constA;
      blockB[i] = p.constB;
      blockW[i] = p.constWeight;
    }
    this->Blend8(ra != nullptr ? ra + x : blockA, rb != nullptr ? rb + x : blockB,
                 rw != nullptr ? rw + x : blockW, rd + x);
    x += 8;
  }
  for (; x < w; ++x) {
    const T xa = ra != nullptr ? ra[x] : p.constA;
    const T yb = rb != nullptr ? rb[x] : p.constB;
    const W k = rw != nullptr ? rw[x] : p.constWeight;
    rd[x] = BlendBaseTemplate<T, W>::BlendSample(xa, yb, k);
  }
}

} // namespace velor::imaging::mmx
