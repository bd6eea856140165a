#include "foundations/processing/filters/LocalContrastPipeline.h"

#include <algorithm>
#include <cstddef>
#include <immintrin.h>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/VectorWidth.h"
#include "foundations/processing/framework/ScratchImage.h"

using namespace velor::processing;

namespace {

template <class T>
T* RowOf(const VXBuffer2D* b, uint32_t channel, int32_t row)
{
  return reinterpret_cast<T*>(b->GetPlanePtr(channel) +
                              static_cast<ptrdiff_t>(row) * b->GetStride());
}

bool Agree(BufferTools* tools, uint32_t channel, std::initializer_list<const VXBuffer2D*> images)
{
  if (tools == nullptr) {
    return false;
  }
  const VXBuffer2D* first = *images.begin();
  for (const VXBuffer2D* b : images) {
    if (b == nullptr || channel >= b->GetChannels() || b->GetPlanePtr(channel) == nullptr ||
        b->GetWidth() != first->GetWidth() || b->GetHeight() != first->GetHeight() ||
        b->GetChannels() != first->GetChannels() ||
        b->GetContainerBits() != first->GetContainerBits()) {
      return false;
    }
  }
  return first->GetContainerBits() == 8 || first->GetContainerBits() == 16;
}

// A value in [0, 2^31) truncated toward zero without switching the x87 rounding mode (which a
// direct conversion does per sample): the nearest double, one less when that rounded up past an
// integer. Rounding to nearest never passes the integer below, which doubles represent.
int32_t Truncate(long double value)
{
  auto n = static_cast<int32_t>(static_cast<double>(value));
  if (static_cast<long double>(n) > value) {
    --n;
  }
  return n;
}

// The sample low + a x b clamped to [low, high] from the double nearest a, or -1 when the double
// result lies too near an integer for its rounding to be told from the extended one. Below
// 2^17 the two differ by less than 2^-33, far inside the margin, so away from integers both
// truncate alike; only the rare near-integer samples take the extended product.
int32_t NearProduct(double a, int32_t b, int32_t low, int32_t high)
{
  constexpr double kMargin = 1.0 / (1 << 24);
  const double value = static_cast<double>(low) + a * static_cast<double>(b);
  if (value < static_cast<double>(low) - kMargin) {
    return low;
  }
  if (value > static_cast<double>(high) + kMargin) {
    return high;
  }
  const int32_t n = static_cast<int32_t>(value + 1.0) - 1; // floor, the value being above -1
  const double fraction = value - static_cast<double>(n);
  if (fraction < kMargin || fraction > 1.0 - kMargin) {
    return -1;
  }
  return std::clamp(n, low, high);
}

// NearProduct of 16-bit samples four at a time, from x on, as long as no sample needs the extended
// product: the same double products and sums, compared and truncated alike, with the zero factors
// (b = 0 or f = minF) giving minF. Returns where it stopped: w, or the first of four samples of
// which one needs the extended product.
__attribute__((target("avx2"))) int32_t NearProducts(const uint16_t* f, const uint16_t* s,
                                                     uint16_t* o, int32_t x, int32_t w,
                                                     const double* near, int32_t minF, int32_t minS,
                                                     int32_t top)
{
  constexpr double kMargin = 1.0 / (1 << 24);
  const __m256d low = _mm256_set1_pd(static_cast<double>(minF));
  const __m256d high = _mm256_set1_pd(static_cast<double>(top));
  const __m256d lowEdge = _mm256_set1_pd(static_cast<double>(minF) - kMargin);
  const __m256d highEdge = _mm256_set1_pd(static_cast<double>(top) + kMargin);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d margin = _mm256_set1_pd(kMargin);
  const __m256d oneLess = _mm256_set1_pd(1.0 - kMargin);
  const __m128i lowI = _mm_set1_epi32(minF);
  const __m128i highI = _mm_set1_epi32(top);
  const __m128i minSI = _mm_set1_epi32(minS);
  const __m128i oneI = _mm_set1_epi32(1);
  const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  for (; x + 4 <= w; x += 4) {
    const __m128i fi = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + x)));
    const __m128i bi = _mm_sub_epi32(
        _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x))), minSI);
    const __m256d a = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), near, fi, every, 8);
    const __m256d value = _mm256_add_pd(low, _mm256_mul_pd(a, _mm256_cvtepi32_pd(bi)));
    const __m256d below = _mm256_cmp_pd(value, lowEdge, _CMP_LT_OQ);
    const __m256d above = _mm256_cmp_pd(value, highEdge, _CMP_GT_OQ);
    // Floor of a value above -1; the lanes below or above take no part.
    const __m128i n = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(value, one)), oneI);
    const __m256d fraction = _mm256_sub_pd(value, _mm256_cvtepi32_pd(n));
    const __m256d nearInteger = _mm256_or_pd(_mm256_cmp_pd(fraction, margin, _CMP_LT_OQ),
                                             _mm256_cmp_pd(fraction, oneLess, _CMP_GT_OQ));
    const __m128i zeroI =
        _mm_or_si128(_mm_cmpeq_epi32(bi, _mm_setzero_si128()), _mm_cmpeq_epi32(fi, lowI));
    const __m256d zero = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(zeroI));
    const __m256d extended =
        _mm256_andnot_pd(_mm256_or_pd(zero, _mm256_or_pd(below, above)), nearInteger);
    if (_mm256_movemask_pd(extended) != 0) {
      return x;
    }
    __m256d r = _mm256_cvtepi32_pd(_mm_min_epi32(_mm_max_epi32(n, lowI), highI));
    r = _mm256_blendv_pd(r, high, above);
    r = _mm256_blendv_pd(r, low, _mm256_or_pd(below, zero));
    const __m128i samples = _mm256_cvttpd_epi32(r);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + x), _mm_packus_epi32(samples, samples));
  }
  return x;
}

// Inside the borders: the range of the first plane, the least of the second and the largest
// product of the two above those least samples.
template <class T>
struct ProductRanges
{
  int32_t minF = 65535;
  int32_t maxF = 0;
  int32_t minS = 65535;
  uint32_t largest = 0;
};

template <class T>
ProductRanges<T> Ranges(const VXBuffer2D* first, const VXBuffer2D* second, uint32_t channel,
                        int32_t borderX, int32_t borderY)
{
  const int32_t w = first->GetWidth();
  const int32_t h = first->GetHeight();
  ProductRanges<T> r;
  for (int32_t y = borderY; y < h - borderY; ++y) {
    const T* f = RowOf<const T>(first, channel, y);
    const T* s = RowOf<const T>(second, channel, y);
    int32_t minF = r.minF;
    int32_t maxF = r.maxF;
    int32_t minS = r.minS;
    for (int32_t x = borderX; x < w - borderX; ++x) {
      minF = std::min<int32_t>(minF, f[x]);
      maxF = std::max<int32_t>(maxF, f[x]);
      minS = std::min<int32_t>(minS, s[x]);
    }
    r.minF = minF;
    r.maxF = maxF;
    r.minS = minS;
  }
  for (int32_t y = borderY; y < h - borderY; ++y) {
    const T* f = RowOf<const T>(first, channel, y);
    const T* s = RowOf<const T>(second, channel, y);
    uint32_t largest = r.largest;
    for (int32_t x = borderX; x < w - borderX; ++x) {
      const uint32_t product =
          static_cast<uint32_t>(f[x] - r.minF) * static_cast<uint32_t>(s[x] - r.minS);
      largest = std::max(largest, product);
    }
    r.largest = largest;
  }
  return r;
}

// The same compiled for AVX2: minima, maxima and 32-bit products eight or sixteen lanes wide.
__attribute__((target("avx2"), flatten)) ProductRanges<uint16_t>
ProductRangesWide(const VXBuffer2D* first, const VXBuffer2D* second, uint32_t channel,
                  int32_t borderX, int32_t borderY)
{
  return Ranges<uint16_t>(first, second, channel, borderX, borderY);
}

template <class Op>
bool BySample(uint32_t containerBits, Op&& op)
{
  if (containerBits == 8) {
    op(uint8_t{});
  } else {
    op(uint16_t{});
  }
  return true;
}

// One row of AddScaledDifference with sums of type S: 64 bits always exact, 32 bits where the
// scale and the offset are small enough for every product and sum to stay inside them.
template <class T, class S>
void ScaledDifferenceRow(const T* m, const T* s, T* o, int32_t w, int32_t offset, int32_t detailTop,
                         S scaled, S top)
{
  for (int32_t x = 0; x < w; ++x) {
    const auto d = static_cast<T>(std::clamp<int32_t>(m[x] + offset - s[x], 0, detailTop));
    // Arithmetic shift: the scaled detail rounds toward minus infinity.
    const S add = (scaled * (static_cast<S>(d) - offset)) >> 4;
    o[x] = static_cast<T>(std::clamp<S>(static_cast<S>(o[x]) + add, 0, top));
  }
}

__attribute__((target("avx2"), flatten)) void
ScaledDifferenceRowWide(const uint16_t* m, const uint16_t* s, uint16_t* o, int32_t w,
                        int32_t offset, int32_t detailTop, int32_t scaled, int32_t top)
{
  ScaledDifferenceRow<uint16_t, int32_t>(m, s, o, w, offset, detailTop, scaled, top);
}

// OffsetDifference of the minuend and the Gaussian smoothing of plane (GaussianBlurStep's), into
// plane in place, each row made as the smoothing reaches it: no plane of the smoothing.
bool SmoothedOffsetDifference(BufferTools* tools, uint32_t spread, int32_t offset,
                              VXBuffer2D* plane, int32_t ceiling, uint32_t channel,
                              const VXBuffer2D* minuend)
{
  if (!Agree(tools, channel, {plane, minuend}) || plane->GetPlanePtr(channel) == nullptr) {
    return false;
  }
  const int32_t maxValue = plane->GetMaxValue(true);
  const int32_t top = std::max(ceiling == -1 ? maxValue : ceiling, 0);
  auto run = [&](auto sample) {
    using T = decltype(sample);
    return GaussianBlurDifferencePlane(RowOf<const T>(plane, channel, 0),
                                       RowOf<T>(plane, channel, 0),
                                       RowOf<const T>(minuend, channel, 0), plane->GetWidth(),
                                       plane->GetHeight(), plane->GetStride(), plane->GetStride(),
                                       minuend->GetStride(), maxValue, spread, offset, top);
  };
  return plane->GetContainerBits() == 8 ? run(uint8_t{}) : run(uint16_t{});
}

// AddScaledDetail of the OffsetDifference minuend + offset - subtrahend (clamped to
// [0, ceiling]) made sample by sample instead of as a plane: output = base + the scaled detail.
bool AddScaledDifference(BufferTools* tools, int32_t gain, int32_t offset, VXBuffer2D* output,
                         int32_t ceiling, uint32_t channel, const VXBuffer2D* subtrahend,
                         const VXBuffer2D* minuend)
{
  if (!Agree(tools, channel, {output, subtrahend, minuend})) {
    return false;
  }
  const int32_t top = output->GetMaxValue(true);
  const int32_t detailTop = std::max(ceiling == -1 ? top : ceiling, 0);
  const int32_t scaled = 16 * gain / 10;
  // |scaled| <= 2^14 and |detail - offset| < 2^17 keep the product below 2^31, and the sum with
  // a sample below 2^16 as well.
  const bool narrow = scaled >= -16384 && scaled <= 16384 && offset >= -65535 && offset <= 65535;
  return BySample(minuend->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    const int32_t w = minuend->GetWidth();
    for (int32_t y = 0; y < minuend->GetHeight(); ++y) {
      const T* m = RowOf<const T>(minuend, channel, y);
      const T* s = RowOf<const T>(subtrahend, channel, y);
      T* o = RowOf<T>(output, channel, y);
      if constexpr (std::is_same_v<T, uint16_t>) {
        if (narrow && WideVectors()) {
          ScaledDifferenceRowWide(m, s, o, w, offset, detailTop, scaled, top);
          continue;
        }
      }
      if (narrow) {
        ScaledDifferenceRow<T, int32_t>(m, s, o, w, offset, detailTop, scaled, top);
      } else {
        ScaledDifferenceRow<T, int64_t>(m, s, o, w, offset, detailTop, scaled, top);
      }
    }
  });
}

} // namespace

namespace velor::processing {

bool NormalisedProduct(BufferTools* tools, int32_t borderX, int32_t borderY, uint32_t channel,
                       VXBuffer2D* output, const VXBuffer2D* second, const VXBuffer2D* first)
{
  if (!Agree(tools, channel, {output, second, first})) {
    return false;
  }
  const int32_t w = first->GetWidth();
  const int32_t h = first->GetHeight();
  // v x (f - minF) depends on the sample alone: one table entry per sample value.
  std::vector<long double> scaled;
  std::vector<double> near;
  try {
    scaled.resize(first->GetContainerBits() == 8 ? size_t{256} : size_t{65536});
    near.resize(scaled.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return BySample(first->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    ProductRanges<T> r;
    if constexpr (std::is_same_v<T, uint16_t>) {
      if (WideVectors()) {
        r = ProductRangesWide(first, second, channel, borderX, borderY);
      } else {
        r = Ranges<T>(first, second, channel, borderX, borderY);
      }
    } else {
      r = Ranges<T>(first, second, channel, borderX, borderY);
    }
    const int32_t minF = r.minF;
    const int32_t maxF = r.maxF;
    const int32_t minS = r.minS;
    const uint32_t largest = r.largest;
    long double v = 1.0L;
    if (largest > 0 && h - 2 * borderY > 0) {
      v = static_cast<long double>(maxF - minF) / static_cast<long double>(largest);
    }
    const long double low = minF;
    const int32_t top = std::max(minF, maxF);
    const long double high = top;
    for (size_t f = 0; f < scaled.size(); ++f) {
      scaled[f] = v * static_cast<long double>(static_cast<int32_t>(f) - minF);
      near[f] = static_cast<double>(scaled[f]);
    }
    bool wide = false;
    if constexpr (std::is_same_v<T, uint16_t>) {
      wide = WideVectors();
    }
    for (int32_t y = 0; y < h; ++y) {
      const T* f = RowOf<const T>(first, channel, y);
      const T* s = RowOf<const T>(second, channel, y);
      T* o = RowOf<T>(output, channel, y);
      auto one = [&](int32_t x) {
        const auto b = static_cast<int32_t>(s[x]) - minS;
        // A zero factor makes the extended value minF exactly, which the margin test below would
        // send to the extended product: the background, where these are common, takes it here.
        if (b == 0 || f[x] == minF) {
          o[x] = static_cast<T>(minF);
          return;
        }
        const int32_t n = NearProduct(near[f[x]], b, minF, top);
        if (n >= 0) {
          o[x] = static_cast<T>(n);
          return;
        }
        const long double value = low + scaled[f[x]] * static_cast<long double>(b);
        o[x] = static_cast<T>(Truncate(std::clamp(value, low, high)));
      };
      // Four samples at a time where the processor allows; the four where one needs the
      // extended product go one by one.
      for (int32_t x = 0; x < w;) {
        if constexpr (std::is_same_v<T, uint16_t>) {
          if (wide) {
            x = NearProducts(f, s, o, x, w, near.data(), minF, minS, top);
          }
        }
        for (const int32_t stop = std::min(w, x + 4); x < stop; ++x) {
          one(x);
        }
      }
    }
  });
}

bool AddScaledDetail(BufferTools* tools, int32_t gain, int32_t offset, VXBuffer2D* output,
                     int32_t ceiling, uint32_t channel, const VXBuffer2D* detail,
                     const VXBuffer2D* base)
{
  if (!Agree(tools, channel, {output, detail, base})) {
    return false;
  }
  const int32_t top = ceiling == -1 ? output->GetMaxValue(true) : ceiling;
  const int32_t scaled = 16 * gain / 10;
  return BySample(base->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    for (int32_t y = 0; y < base->GetHeight(); ++y) {
      const T* b = RowOf<const T>(base, channel, y);
      const T* d = RowOf<const T>(detail, channel, y);
      T* o = RowOf<T>(output, channel, y);
      for (int32_t x = 0; x < base->GetWidth(); ++x) {
        // Arithmetic shift: the scaled detail rounds toward minus infinity.
        const int64_t add = (static_cast<int64_t>(scaled) * (d[x] - offset)) >> 4;
        o[x] = static_cast<T>(std::clamp<int64_t>(b[x] + add, 0, top));
      }
    }
  });
}

bool OffsetDifference(BufferTools* tools, int32_t offset, VXBuffer2D* output, int32_t ceiling,
                      uint32_t channel, const VXBuffer2D* subtrahend, const VXBuffer2D* minuend)
{
  if (!Agree(tools, channel, {output, subtrahend, minuend})) {
    return false;
  }
  const int32_t top = ceiling == -1 ? output->GetMaxValue(true) : ceiling;
  return BySample(minuend->GetContainerBits(), [&](auto sample) {
    using T = decltype(sample);
    for (int32_t y = 0; y < minuend->GetHeight(); ++y) {
      const T* m = RowOf<const T>(minuend, channel, y);
      const T* s = RowOf<const T>(subtrahend, channel, y);
      T* o = RowOf<T>(output, channel, y);
      for (int32_t x = 0; x < minuend->GetWidth(); ++x) {
        o[x] = static_cast<T>(std::clamp<int32_t>(m[x] + offset - s[x], 0, std::max(top, 0)));
      }
    }
  });
}

bool LocalContrastPipeline(BufferTools* tools, uint32_t channel, int32_t spread1, int32_t spread2,
                           int32_t spread3, int32_t offset, int32_t gain, int32_t ceiling,
                           int32_t borderX, int32_t borderY, int32_t factor,
                           VXBuffer2D* destination, const VXBuffer2D* source)
{
  if (tools == nullptr || source == nullptr || destination == nullptr ||
      channel >= source->GetChannels() || source->GetWidth() != destination->GetWidth() ||
      source->GetHeight() != destination->GetHeight() ||
      source->GetChannels() != destination->GetChannels() ||
      source->GetBits() != destination->GetBits() ||
      source->GetContainerBits() != destination->GetContainerBits() || factor <= 0) {
    return false;
  }
  VXBuffer2D a;
  VXBuffer2D b;
  ScratchImage c;
  ScratchImage r1;
  ScratchImage r2;
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  const uint32_t bits = source->GetBits();
  if (!source->GetPlane(a, channel) || !destination->GetPlane(b, channel) ||
      !c.AllocateAs(VXBuffer2DInfo(w, h, 1, bits, true)) ||
      !r1.AllocateAs(VXBuffer2DInfo(w / factor, h / factor, 1, bits, true)) ||
      !r2.AllocateAs(VXBuffer2DInfo(w / factor, h / factor, 1, bits, true))) {
    return false;
  }
  // The chain stops at the first step that fails: the steps after it would read planes it never
  // wrote. Up to the expansion only scratch planes are written, so a refused reduction leaves the
  // destination as it was. The expansion is smoothed and taken from c in place, each row as the
  // smoothing makes it (the smoothing reads rows ahead of what it writes), and the final detail
  // a + offset - c is added as it is made: no plane beyond c.
  return GaussianBlurStep(tools, static_cast<uint32_t>(spread1), 0, &c, &a) &&
         ReduceStep(tools, 0, &r1, &c) &&
         GaussianBlurStep(tools, static_cast<uint32_t>(spread2), 0, &r2, &r1) &&
         DilateStep(tools, 0, &r1, &r2) && DilateStep(tools, 0, &r2, &r1) &&
         ExpandStep(tools, 0, &b, &c, &r2) &&
         SmoothedOffsetDifference(tools, static_cast<uint32_t>(spread3), offset, &b, ceiling, 0,
                                  &c) &&
         NormalisedProduct(tools, borderX, borderY, 0, &b, &b, &c) &&
         AddScaledDifference(tools, gain, offset, &b, ceiling, 0, &c, &a);
}

} // namespace velor::processing
