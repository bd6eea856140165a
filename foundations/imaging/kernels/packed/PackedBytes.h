#pragma once

// Vector loads and stores, the two byte orderings of the packed minimum and maximum, and the one
// run body shared by the two-plane minimum and maximum classes.

#include <emmintrin.h>

#include <cstdint>

namespace velor::imaging::mmx {

inline __m128i Load(const void* p)
{
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void Store(void* p, __m128i v)
{
  _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Byte minimum and maximum. Without the SSE integer extension both operands live offset by
// 0x80 (Enter/Leave) and are compared as signed bytes, which orders them as unsigned ones.
struct UnsignedBytes
{
  static __m128i Enter(__m128i v) { return v; }
  static __m128i Leave(__m128i v) { return v; }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

struct OffsetBytes
{
  static __m128i Enter(__m128i v)
  {
    return _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
  }
  static __m128i Leave(__m128i v) { return Enter(v); }
  static __m128i Min(__m128i a, __m128i b)
  {
    const __m128i aGreater = _mm_cmpgt_epi8(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
  }
  static __m128i Max(__m128i a, __m128i b)
  {
    const __m128i aGreater = _mm_cmpgt_epi8(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, a), _mm_andnot_si128(aGreater, b));
  }
};

// One run of byte pairs, sixteen per step, then pair by pair; mn or mx may be null. Each block
// reads both operands before writing, so a destination may be one of the sources.
template <class B>
void CombineRun(const uint8_t* ra, const uint8_t* rb, uint8_t* rn, uint8_t* rx, int32_t count)
{
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i va = B::Enter(Load(ra + x));
    const __m128i vb = B::Enter(Load(rb + x));
    const __m128i lo = B::Leave(B::Min(va, vb));
    const __m128i hi = B::Leave(B::Max(va, vb));
    if (rn != nullptr) {
      Store(rn + x, lo);
    }
    if (rx != nullptr) {
      Store(rx + x, hi);
    }
  }
  for (; x < count; ++x) {
    const uint8_t p = ra[x];
    const uint8_t q = rb[x];
    if (rn != nullptr) {
      rn[x] = p < q ? p : q;
    }
    if (rx != nullptr) {
      rx[x] = p < q ? q : p;
    }
  }
}

// Which result a two-plane class keeps.
enum class PairResult
{
  Minimum,
  Maximum,
};

// The one run body of the one-destination minimum and maximum classes, over their base, the
// byte ordering B and the result kept.
template <class Base, class B, PairResult R>
class OneResultRunMMX : public Base
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t count) override
  {
    if constexpr (R == PairResult::Minimum) {
      CombineRun<B>(a, b, d, nullptr, count);
    } else {
      CombineRun<B>(a, b, nullptr, d, count);
    }
  }
};

// The run body of the two-destination classes.
template <class Base, class B>
class BothResultsRunMMX : public Base
{
public:
  void OperateRun(const uint8_t* a, const uint8_t* b, uint8_t* mn, uint8_t* mx,
                  int32_t count) override
  {
    CombineRun<B>(a, b, mn, mx, count);
  }
};

} // namespace velor::imaging::mmx
