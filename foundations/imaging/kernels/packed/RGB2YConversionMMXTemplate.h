/*
 * Converts rows of separate red, green and blue bytes to grey with SSE2. ConvertRow widens sixteen
 * pixels into two groups of eight 16-bit lanes, Half weighs and rounds each group, and packing
 * joins them again. What is left of the row goes through Convert8 and then the base class's
 * Convert1, which must round alike or a pixel's grey would depend on its column.
 */
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "foundations/imaging/kernels/generic/RGB2YConversionBaseTemplate.h"
#include "foundations/imaging/kernels/packed/PackedBytes.h"

namespace velor::imaging::mmx {

// The vector form of the grey conversion. Y = (76 R + 150 G + 29 B + 128) >> 8; the largest
// sum, 65153, fits an unsigned 16-bit lane.
template <class T>
class RGB2YConversionMMXTemplate : public RGB2YConversionBaseTemplate<T>
{
};

class RGB2YConversionMMX8u final : public RGB2YConversionMMXTemplate<uint8_t>
{
public:
  void Convert8(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* y) override
  {
    const __m128i z = _mm_setzero_si128();
    const __m128i grey =
        Half(_mm_unpacklo_epi8(LoadEight(r), z), _mm_unpacklo_epi8(LoadEight(g), z),
             _mm_unpacklo_epi8(LoadEight(b), z));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y), _mm_packus_epi16(grey, grey));
  }

  // One row: sixteen pixels per step, then a block of eight, then pixel by pixel.
  void ConvertRow(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out, int32_t w)
  {
    const __m128i z = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= w; x += 16) {
      const __m128i vr = Load(r + x);
      const __m128i vg = Load(g + x);
      const __m128i vb = Load(b + x);
      const __m128i lo =
          Half(_mm_unpacklo_epi8(vr, z), _mm_unpacklo_epi8(vg, z), _mm_unpacklo_epi8(vb, z));
      const __m128i hi =
          Half(_mm_unpackhi_epi8(vr, z), _mm_unpackhi_epi8(vg, z), _mm_unpackhi_epi8(vb, z));
      // The lanes hold at most 254, so the saturating pack doesn't alter them.
      Store(out + x, _mm_packus_epi16(lo, hi));
    }
    // At most one block of eight can remain. With w = 27 the row splits into 16, 8 and 3 pixels.
    if (x + 8 <= w) {
      Convert8(r + x, g + x, b + x, out + x);
      x += 8;
    }
    for (; x < w; ++x) {
      out[x] = Convert1(r[x], g[x], b[x]);
    }
  }

private:
  static __m128i LoadEight(const uint8_t* p)
  {
    // Reads exactly eight bytes; a full Load could run past the row's end.
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }

  // White gives 255 * 255 + 128 = 65153, and 65153 >> 8 = 254. The shift must be logical, since
  // sums above 32767 would count as negative in an arithmetic one.
  static __m128i Half(__m128i r, __m128i g, __m128i b)
  {
    __m128i s = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(76)),
                              _mm_mullo_epi16(g, _mm_set1_epi16(150)));
    s = _mm_add_epi16(s, _mm_mullo_epi16(b, _mm_set1_epi16(29)));
    return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
  }
};

} // namespace velor::imaging::mmx
