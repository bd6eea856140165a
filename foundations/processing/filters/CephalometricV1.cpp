#include "foundations/processing/filters/CephalometricV1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/imaging/VXRect.h"
#include "foundations/processing/filters/Algorithm_Distortion.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/LocalContrastPipeline.h"
#include "foundations/processing/filters/SpikeRemoval.h"
#include "foundations/processing/framework/ScratchImage.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/zones/CutCornersZoneBuilder.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

constexpr double kGain[4] = {0.99825, -0.00011091, -7.5381e-07, 3.635e-10};
constexpr double kDistortion[4] = {0.0032879, 0.99253, 0.00127847, -9.58284e-05};

// The gain polynomial at each distance of a row.
void GainRow(const double* distances, double* gains, int32_t w)
{
  for (int32_t x = 0; x < w; ++x) {
    const double d = distances[x];
    gains[x] = kGain[0] + kGain[1] * d + kGain[2] * d * d + kGain[3] * d * d * d;
  }
}

// Each row's distances from the centre, either read from a whole table or computed as the
// table's rule does (height / 2 and width / 2 taken as real halves) into one row.
class DistanceRows
{
public:
  DistanceRows(const double* table, int32_t w, int32_t h) : table_(table), w_(w), h_(h)
  {
    if (table_ == nullptr) {
      row_.resize(static_cast<size_t>(w));
    }
  }

  // True when the rows are computed from the rule rather than read from a table.
  bool Computed() const { return table_ == nullptr; }
  const double* Table(int32_t y) const
  {
    return table_ + static_cast<size_t>(y) * static_cast<size_t>(w_);
  }

  const double* Row(int32_t y)
  {
    if (table_ != nullptr) {
      return table_ + static_cast<size_t>(y) * static_cast<size_t>(w_);
    }
    const double dy = y - h_ * 0.5;
    const double cx = w_ * 0.5;
    for (int32_t x = 0; x < w_; ++x) {
      const double dx = x - cx;
      row_[static_cast<size_t>(x)] = std::sqrt(dy * dy + dx * dx);
    }
    return row_.data();
  }

private:
  const double* table_;
  int32_t w_;
  int32_t h_;
  std::vector<double> row_;
};

// Two passes over the plane, the gains and ratios of one row at a time: the range of the ratios
// (zeros left out), then the stretched result.
template <class T>
void GainPlane(T* plane, int32_t stride, int32_t w, int32_t h, DistanceRows& distances, double top)
{
  auto row = [&](int32_t y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(plane) +
                                static_cast<ptrdiff_t>(y) * stride);
  };
  std::vector<double> gains(static_cast<size_t>(w));
  std::vector<double> ratios(static_cast<size_t>(w));
  auto ratioRow = [&](int32_t y) {
    GainRow(distances.Row(y), gains.data(), w);
    const T* samples = row(y);
    for (int32_t x = 0; x < w; ++x) {
      ratios[static_cast<size_t>(x)] = (top - static_cast<double>(samples[x])) / gains[x];
    }
  };
  double lo = 65535.0;
  double hi = 0.0;
  uint32_t zeros = 0;
  for (int32_t y = 0; y < h; ++y) {
    ratioRow(y);
    const T* samples = row(y);
    double rowLo = lo;
    double rowHi = hi;
    for (int32_t x = 0; x < w; ++x) {
      const bool zero = samples[x] == 0;
      zeros |= zero ? 1u : 0u;
      const double r = ratios[static_cast<size_t>(x)];
      rowLo = zero || !(r < rowLo) ? rowLo : r;
      rowHi = zero || !(r > rowHi) ? rowHi : r;
    }
    lo = rowLo;
    hi = rowHi;
  }
  const double span = zeros != 0 ? top : top - 1.0;
  // Equal ratios (one value, or none) leave nothing to spread: every sample takes the top.
  const double scale = hi > lo ? span / (hi - lo) : 0.0;
  for (int32_t y = 0; y < h; ++y) {
    ratioRow(y);
    T* samples = row(y);
    for (int32_t x = 0; x < w; ++x) {
      // A zero sample stays zero; its ratio, outside [lo, hi], is replaced by lo so that every
      // lane's shift lies within [0, span + 0.5] and converts without overflow.
      const double r = samples[x] != 0 ? ratios[static_cast<size_t>(x)] : lo;
      const double shift = scale * (r - lo) + 0.5;
      const auto stretched = static_cast<T>(top - static_cast<double>(static_cast<int32_t>(shift)));
      samples[x] = samples[x] != 0 ? stretched : samples[x];
    }
  }
}

// The samples x .. w - 1 of a row one by one, as the vector loops leave them: the range of the
// ratios of the non-zero samples, and whether any sample is zero.
template <class T>
inline void RangeTail(const T* samples, const double* gains, int32_t x, int32_t w, double top,
                      double& lo, double& hi, uint32_t& zeros)
{
  for (; x < w; ++x) {
    const bool isZero = samples[x] == 0;
    zeros |= isZero ? 1u : 0u;
    const double r = (top - static_cast<double>(samples[x])) / gains[x];
    lo = isZero || !(r < lo) ? lo : r;
    hi = isZero || !(r > hi) ? hi : r;
  }
}

// The samples x .. w - 1 of a row stretched one by one, as the vector loops leave them.
template <class T>
inline void StretchTail(T* samples, const double* gains, int32_t x, int32_t w, double top,
                        double lo, double scale)
{
  for (; x < w; ++x) {
    const double r = samples[x] != 0 ? (top - static_cast<double>(samples[x])) / gains[x] : lo;
    const double shift = scale * (r - lo) + 0.5;
    const auto stretched = static_cast<T>(top - static_cast<double>(static_cast<int32_t>(shift)));
    samples[x] = samples[x] != 0 ? stretched : samples[x];
  }
}

// The vector lanes' minima and maxima folded into lo and hi.
inline void FoldLanes(const double* lows, const double* highs, int32_t lanes, double& lo,
                      double& hi)
{
  for (int32_t k = 0; k < lanes; ++k) {
    lo = !(lows[k] < lo) ? lo : lows[k];
    hi = !(highs[k] > hi) ? hi : highs[k];
  }
}

// Four samples of a row as doubles.
template <class T>
__attribute__((target("avx2"))) inline __m256d Samples4(const T* p)
{
  if constexpr (sizeof(T) == 2) {
    return _mm256_cvtepi32_pd(
        _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  } else {
    int32_t bytes = 0;
    std::memcpy(&bytes, p, sizeof(bytes));
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
  }
}

// The gains of row y four at a time: the distances by the table or by the rule, then the
// polynomial, each in the scalar order (no fused multiply-add). By the rule, columns x and w - x
// lie at opposite dx = x - w / 2 and share their gain: the right half is computed, the left
// copied from it.
__attribute__((target("avx2"))) void GainRowWide(DistanceRows& distances, int32_t y, int32_t w,
                                                 int32_t h, double* gains)
{
  const __m256d k0 = _mm256_set1_pd(kGain[0]);
  const __m256d k1 = _mm256_set1_pd(kGain[1]);
  const __m256d k2 = _mm256_set1_pd(kGain[2]);
  const __m256d k3 = _mm256_set1_pd(kGain[3]);
  const bool computed = distances.Computed();
  const double* table = computed ? nullptr : distances.Table(y);
  const double dy = y - h * 0.5;
  const double dy2 = dy * dy;
  const double cx = w * 0.5;
  auto one = [&](int32_t x) {
    double d = 0.0;
    if (computed) {
      const double dx = x - cx;
      d = std::sqrt(dy2 + dx * dx);
    } else {
      d = table[x];
    }
    gains[x] = kGain[0] + kGain[1] * d + kGain[2] * d * d + kGain[3] * d * d * d;
  };
  const int32_t from = computed ? w / 2 : 0;
  int32_t x = from;
  for (; x + 4 <= w; x += 4) {
    __m256d d;
    if (computed) {
      const __m256d dx =
          _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))) -
          _mm256_set1_pd(cx);
      d = _mm256_sqrt_pd(_mm256_set1_pd(dy2) + dx * dx);
    } else {
      d = _mm256_loadu_pd(table + x);
    }
    _mm256_storeu_pd(gains + x, k0 + k1 * d + k2 * d * d + k3 * d * d * d);
  }
  for (; x < w; ++x) {
    one(x);
  }
  if (from > 0) {
    for (x = 1; x < from; ++x) {
      gains[x] = gains[w - x];
    }
    one(0);
  }
}

// GainRowWide eight at a time with AVX-512: the same operations lane by lane.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) void
GainRowWidest(DistanceRows& distances, int32_t y, int32_t w, int32_t h, double* gains)
{
  const __m512d k0 = _mm512_set1_pd(kGain[0]);
  const __m512d k1 = _mm512_set1_pd(kGain[1]);
  const __m512d k2 = _mm512_set1_pd(kGain[2]);
  const __m512d k3 = _mm512_set1_pd(kGain[3]);
  const bool computed = distances.Computed();
  const double* table = computed ? nullptr : distances.Table(y);
  const double dy = y - h * 0.5;
  const double dy2 = dy * dy;
  const double cx = w * 0.5;
  auto one = [&](int32_t x) {
    double d = 0.0;
    if (computed) {
      const double dx = x - cx;
      d = std::sqrt(dy2 + dx * dx);
    } else {
      d = table[x];
    }
    gains[x] = kGain[0] + kGain[1] * d + kGain[2] * d * d + kGain[3] * d * d * d;
  };
  const int32_t from = computed ? w / 2 : 0;
  int32_t x = from;
  for (; x + 8 <= w; x += 8) {
    __m512d d;
    if (computed) {
      const __m512d dx = _mm512_maskz_cvtepi32_pd(
                             0xff, _mm256_add_epi32(_mm256_set1_epi32(x),
                                                    _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))) -
                         _mm512_set1_pd(cx);
      d = _mm512_maskz_sqrt_pd(0xff, _mm512_set1_pd(dy2) + dx * dx);
    } else {
      d = _mm512_loadu_pd(table + x);
    }
    _mm512_storeu_pd(gains + x, k0 + k1 * d + k2 * d * d + k3 * d * d * d);
  }
  for (; x < w; ++x) {
    one(x);
  }
  if (from > 0) {
    for (x = 1; x < from; ++x) {
      gains[x] = gains[w - x];
    }
    one(0);
  }
}

// The rows that share the gains of row y, y first: by the rule, rows y and h - y lie at opposite
// dy = y - h / 2; from a table, each row alone. Taking y = 0, 1, ... the groups cover every row
// once; the count is 0 once y was already taken.
int32_t GainRowGroup(bool computed, int32_t h, int32_t y, int32_t (&rows)[2])
{
  const int32_t partner = h - y;
  rows[0] = y;
  rows[1] = partner;
  if (!computed || partner >= h || partner == y) {
    return 1;
  }
  return partner > y ? 2 : 0;
}

// The two passes with AVX2, four samples at a time: every quotient, product and square root is
// the scalar rule's, lane by lane. The range keeps one low and one high per lane, merged at the
// end by the same rule; minima and maxima do not depend on the order they are taken in.
template <class T>
__attribute__((target("avx2"))) void GainPlaneWide(T* plane, int32_t stride, int32_t w, int32_t h,
                                                   DistanceRows& distances, double top)
{
  auto row = [&](int32_t y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(plane) +
                                static_cast<ptrdiff_t>(y) * stride);
  };
  std::vector<double> gains(static_cast<size_t>(w));
  const __m256d topd = _mm256_set1_pd(top);
  const __m256d zero = _mm256_setzero_pd();
  __m256d lo4 = _mm256_set1_pd(65535.0);
  __m256d hi4 = _mm256_setzero_pd();
  __m256d zeros4 = _mm256_setzero_pd();
  double lo = 65535.0;
  double hi = 0.0;
  uint32_t zeros = 0;
  // The range: minima and maxima, and so the order of the rows, do not matter.
  for (int32_t g = 0; g < h; ++g) {
    int32_t rows[2];
    const int32_t count = GainRowGroup(distances.Computed(), h, g, rows);
    if (count == 0) {
      break;
    }
    GainRowWide(distances, g, w, h, gains.data());
    for (int32_t k = 0; k < count; ++k) {
      const T* samples = row(rows[k]);
      int32_t x = 0;
      for (; x + 4 <= w; x += 4) {
        const __m256d s = Samples4(samples + x);
        const __m256d r = (topd - s) / _mm256_loadu_pd(gains.data() + x);
        const __m256d isZero = _mm256_cmp_pd(s, zero, _CMP_EQ_OQ);
        zeros4 = _mm256_or_pd(zeros4, isZero);
        lo4 = _mm256_blendv_pd(lo4, r, _mm256_andnot_pd(isZero, _mm256_cmp_pd(r, lo4, _CMP_LT_OQ)));
        hi4 = _mm256_blendv_pd(hi4, r, _mm256_andnot_pd(isZero, _mm256_cmp_pd(r, hi4, _CMP_GT_OQ)));
      }
      RangeTail(samples, gains.data(), x, w, top, lo, hi, zeros);
    }
  }
  alignas(32) double lows[4];
  alignas(32) double highs[4];
  _mm256_store_pd(lows, lo4);
  _mm256_store_pd(highs, hi4);
  FoldLanes(lows, highs, 4, lo, hi);
  zeros |= _mm256_movemask_pd(zeros4) != 0 ? 1u : 0u;
  const double span = zeros != 0 ? top : top - 1.0;
  const double scale = hi > lo ? span / (hi - lo) : 0.0;
  const __m256d lod = _mm256_set1_pd(lo);
  const __m256d scaled = _mm256_set1_pd(scale);
  const __m256d half = _mm256_set1_pd(0.5);
  for (int32_t g = 0; g < h; ++g) {
    int32_t rows[2];
    const int32_t count = GainRowGroup(distances.Computed(), h, g, rows);
    if (count == 0) {
      break;
    }
    GainRowWide(distances, g, w, h, gains.data());
    for (int32_t k = 0; k < count; ++k) {
      T* samples = row(rows[k]);
      int32_t x = 0;
      for (; x + 4 <= w; x += 4) {
        const __m256d s = Samples4(samples + x);
        const __m256d isZero = _mm256_cmp_pd(s, zero, _CMP_EQ_OQ);
        const __m256d r =
            _mm256_blendv_pd((topd - s) / _mm256_loadu_pd(gains.data() + x), lod, isZero);
        const __m128i shift = _mm256_cvttpd_epi32(scaled * (r - lod) + half);
        const __m256d stretched = _mm256_andnot_pd(isZero, topd - _mm256_cvtepi32_pd(shift));
        const __m128i values = _mm256_cvttpd_epi32(stretched);
        if constexpr (sizeof(T) == 2) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + x),
                           _mm_packus_epi32(values, values));
        } else {
          const __m128i words = _mm_packus_epi32(values, values);
          const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
          std::memcpy(samples + x, &bytes, sizeof(bytes));
        }
      }
      StretchTail(samples, gains.data(), x, w, top, lo, scale);
    }
  }
}

// Eight samples of a row as doubles.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) inline __m512d Samples8(const T* p)
{
  constexpr __mmask8 kAll = 0xff;
  if constexpr (sizeof(T) == 2) {
    return _mm512_maskz_cvtepi32_pd(
        kAll, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
  } else {
    return _mm512_maskz_cvtepi32_pd(
        kAll, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }
}

// The two passes of GainPlaneWide eight samples at a time with AVX-512: the same quotients,
// products and conversions lane by lane, the range kept per lane and merged by the same rule.
template <class T>
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) void
GainPlaneWidest(T* plane, int32_t stride, int32_t w, int32_t h, DistanceRows& distances, double top)
{
  constexpr __mmask8 kAll = 0xff;
  auto row = [&](int32_t y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(plane) +
                                static_cast<ptrdiff_t>(y) * stride);
  };
  std::vector<double> gains(static_cast<size_t>(w));
  const __m512d topd = _mm512_set1_pd(top);
  const __m512d zero = _mm512_setzero_pd();
  __m512d lo8 = _mm512_set1_pd(65535.0);
  __m512d hi8 = _mm512_setzero_pd();
  __mmask8 zeros8 = 0;
  double lo = 65535.0;
  double hi = 0.0;
  uint32_t zeros = 0;
  for (int32_t g = 0; g < h; ++g) {
    int32_t rows[2];
    const int32_t count = GainRowGroup(distances.Computed(), h, g, rows);
    if (count == 0) {
      break;
    }
    GainRowWidest(distances, g, w, h, gains.data());
    for (int32_t k = 0; k < count; ++k) {
      const T* samples = row(rows[k]);
      int32_t x = 0;
      for (; x + 8 <= w; x += 8) {
        const __m512d s = Samples8(samples + x);
        const __m512d r = (topd - s) / _mm512_loadu_pd(gains.data() + x);
        const __mmask8 isZero = _mm512_cmp_pd_mask(s, zero, _CMP_EQ_OQ);
        zeros8 |= isZero;
        lo8 =
            _mm512_mask_mov_pd(lo8, _mm512_mask_cmp_pd_mask(~isZero & kAll, r, lo8, _CMP_LT_OQ), r);
        hi8 =
            _mm512_mask_mov_pd(hi8, _mm512_mask_cmp_pd_mask(~isZero & kAll, r, hi8, _CMP_GT_OQ), r);
      }
      RangeTail(samples, gains.data(), x, w, top, lo, hi, zeros);
    }
  }
  alignas(64) double lows[8];
  alignas(64) double highs[8];
  _mm512_store_pd(lows, lo8);
  _mm512_store_pd(highs, hi8);
  FoldLanes(lows, highs, 8, lo, hi);
  zeros |= zeros8 != 0 ? 1u : 0u;
  const double span = zeros != 0 ? top : top - 1.0;
  const double scale = hi > lo ? span / (hi - lo) : 0.0;
  const __m512d lod = _mm512_set1_pd(lo);
  const __m512d scaled = _mm512_set1_pd(scale);
  const __m512d half = _mm512_set1_pd(0.5);
  for (int32_t g = 0; g < h; ++g) {
    int32_t rows[2];
    const int32_t count = GainRowGroup(distances.Computed(), h, g, rows);
    if (count == 0) {
      break;
    }
    GainRowWidest(distances, g, w, h, gains.data());
    for (int32_t k = 0; k < count; ++k) {
      T* samples = row(rows[k]);
      int32_t x = 0;
      for (; x + 8 <= w; x += 8) {
        const __m512d s = Samples8(samples + x);
        const __mmask8 isZero = _mm512_cmp_pd_mask(s, zero, _CMP_EQ_OQ);
        const __m512d r =
            _mm512_mask_mov_pd((topd - s) / _mm512_loadu_pd(gains.data() + x), isZero, lod);
        const __m256i shift = _mm512_maskz_cvttpd_epi32(kAll, scaled * (r - lod) + half);
        const __m512d stretched = topd - _mm512_maskz_cvtepi32_pd(kAll, shift);
        const __m256i values = _mm512_maskz_cvttpd_epi32(~isZero & kAll, stretched);
        if constexpr (sizeof(T) == 2) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + x),
                           _mm256_maskz_cvtusepi32_epi16(kAll, values));
        } else {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + x),
                           _mm256_maskz_cvtusepi32_epi8(kAll, values));
        }
      }
      StretchTail(samples, gains.data(), x, w, top, lo, scale);
    }
  }
}

// The rows of one plane of source into the same plane of destination (same shape).
void CopyChannelRows(const VXBuffer2D& source, VXBuffer2D* destination, uint32_t channel)
{
  const auto rowBytes =
      static_cast<size_t>(source.GetWidth()) * static_cast<size_t>(source.GetContainerBits() / 8);
  for (int32_t y = 0; y < source.GetHeight(); ++y) {
    std::memcpy(
        destination->GetPlanePtr(channel) + static_cast<ptrdiff_t>(y) * destination->GetStride(),
        source.GetPlanePtr(channel) + static_cast<ptrdiff_t>(y) * source.GetStride(), rowBytes);
  }
}

bool GainCorrection(const double* distances, int32_t width, int32_t height, uint32_t channel,
                    VXBuffer2D* image)
{
  static const VectorWidth vectors = WidestVectors();
  return velor::processing::RadialGainPlane(distances, width, height, channel, image, vectors);
}

} // namespace

namespace velor::processing {

bool RadialGainPlane(const double* distances, int32_t width, int32_t height, uint32_t channel,
                     VXBuffer2D* image, VectorWidth vectors)
{
  const double top = image->GetMaxValue(true);
  const bool wide = vectors != VectorWidth::Scalar;
  try {
    DistanceRows rows(distances, width, height);
    switch (image->GetContainerBits()) {
    case 8:
      if (vectors == VectorWidth::Avx512) {
        GainPlaneWidest(image->GetPlaneAs<uint8_t>(channel), image->GetStride(), width, height,
                        rows, top);
      } else if (wide) {
        GainPlaneWide(image->GetPlaneAs<uint8_t>(channel), image->GetStride(), width, height, rows,
                      top);
      } else {
        GainPlane(image->GetPlaneAs<uint8_t>(channel), image->GetStride(), width, height, rows,
                  top);
      }
      return true;
    case 16:
      if (vectors == VectorWidth::Avx512) {
        GainPlaneWidest(image->GetPlaneAs<uint16_t>(channel), image->GetStride(), width, height,
                        rows, top);
      } else if (wide) {
        GainPlaneWide(image->GetPlaneAs<uint16_t>(channel), image->GetStride(), width, height, rows,
                      top);
      } else {
        GainPlane(image->GetPlaneAs<uint16_t>(channel), image->GetStride(), width, height, rows,
                  top);
      }
      return true;
    default:
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool RadialGainCorrection(BufferTools* tools, const double* distances, int32_t width,
                          int32_t height, uint32_t channel, VXBuffer2D* image)
{
  if (tools == nullptr || distances == nullptr || image == nullptr ||
      channel >= image->GetChannels() || image->GetPlanePtr(channel) == nullptr ||
      width != image->GetWidth() || height != image->GetHeight()) {
    return false;
  }
  return GainCorrection(distances, width, height, channel, image);
}

bool CephDistortionStep(BufferTools* tools, uint32_t channel, const VXBuffer2D* source,
                        VXBuffer2D* destination)
{
  if (tools == nullptr || source == nullptr || destination == nullptr ||
      channel >= destination->GetChannels() || channel >= source->GetChannels() ||
      source->GetWidth() != destination->GetWidth() ||
      source->GetHeight() != destination->GetHeight() ||
      source->GetChannels() != destination->GetChannels() ||
      source->GetContainerBits() != destination->GetContainerBits()) {
    return false;
  }
  VXBuffer2D from;
  VXBuffer2D to;
  if (!source->GetPlane(from, channel) || !destination->GetPlane(to, channel)) {
    return false;
  }
  Algorithm_Distortion distortion(tools, kDistortion, 4, source->GetWidth() >> 1,
                                  source->GetHeight() >> 1);
  distortion.Prepare(&from);
  distortion.SetInput(&from);
  return distortion.Process(&to);
}

bool CephGeometryCorrection(BufferTools* tools, uint32_t channel, const VXBuffer2D* input,
                            VXBuffer2D* output)
{
  if (tools == nullptr || input == nullptr || output == nullptr ||
      channel >= input->GetChannels() || input->GetChannels() != output->GetChannels() ||
      input->GetWidth() != output->GetWidth() || input->GetHeight() != output->GetHeight() ||
      input->GetContainerBits() != output->GetContainerBits() ||
      input->GetPlanePtr(channel) == nullptr || output->GetPlanePtr(channel) == nullptr) {
    return false;
  }
  const int32_t w = input->GetWidth();
  const int32_t h = input->GetHeight();
  // The spike removal writes the output; it reports whether it changed anything, and a smooth or
  // blank exposure has nothing to remove, which is not a failure. An image too small for its
  // first ring is taken as it stands.
  if (!(1 < w / 2 && 1 < h - 1)) {
    CopyChannelRows(*input, output, channel);
  } else {
    RemoveSpikes(channel, input, output);
  }
  // The distances from the centre are computed row by row as the gain needs them, not held as
  // a table of width x height doubles.
  if (!GainCorrection(nullptr, w, h, channel, output)) {
    return false;
  }
  // The distortion in place, a few rows kept aside; where that cannot be, from a copy.
  static const VectorWidth width = WidestVectors();
  VXBuffer2D plane;
  const std::vector<double> coefficients(std::begin(kDistortion), std::end(kDistortion));
  if (output->GetPlane(plane, channel) &&
      DistortionResampleInPlace(&plane, coefficients, w >> 1, h >> 1, width)) {
    return true;
  }
  ScratchImage copy;
  if (!copy.AllocateAs(*output)) {
    return false;
  }
  CopyChannelRows(*output, &copy, channel);
  return CephDistortionStep(tools, channel, &copy, output);
}

bool HistogramWindow(BufferTools* tools, const VXBuffer2D* image, uint32_t& low, uint32_t& high,
                     bool restrict, uint32_t channel, int32_t border, float lowFraction,
                     float highFraction)
{
  if (tools == nullptr || image == nullptr || channel >= image->GetChannels()) {
    return false;
  }
  VXHistogram histogram;
  if (!histogram.CreateForBuffer(*image)) {
    return false;
  }
  bool ok = false;
  if (restrict) {
    VXRect roi;
    roi.Set(border, border, image->GetWidth() - 2 * border, image->GetHeight() - 2 * border);
    const CornerLegs none{};
    ok = HistogramWithCutCorners(tools, image, none, none, none, none, roi, &histogram);
  } else {
    ok = ComputeHistogram(tools, image, &histogram);
  }
  const uint32_t zero = 0;
  return ok && histogram.SetCount(0, &zero, channel) &&
         HistogramPercentileRange(tools, &histogram, lowFraction, highFraction, &low, &high,
                                  channel);
}

bool WindowCurveStep(uint32_t channel, VXLut* lut, int32_t stretch, uint32_t low, uint32_t high,
                     bool shaped)
{
  if (lut == nullptr || channel >= lut->Channels() || !lut->IsValid()) {
    return false;
  }
  (void)shaped;
  if (lut->OutputBits() <= 8) {
    low %= 256;
    high %= 256;
  }
  const uint32_t n = lut->Entries();
  const double top = std::ldexp(1.0, static_cast<int32_t>(lut->OutputBits())) - 1.0;
  std::vector<int32_t> row;
  try {
    row.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const double lo = low;
  const double span = static_cast<double>(high) - lo;
  for (uint32_t i = 0; i < n; ++i) {
    if (i <= low) {
      row[i] = stretch == 0 ? static_cast<int32_t>(low) : 0;
    } else if (i > high) {
      row[i] = stretch == 0 ? static_cast<int32_t>(high) : static_cast<int32_t>(top);
    } else {
      const double x = (static_cast<double>(i) - lo) / span;
      const double shape = 0.35 * std::pow(x, 0.5) + 0.65 * std::pow(x, 12.0);
      row[i] = static_cast<int32_t>(stretch == 0 ? lo + span * shape + 0.5 : top * shape + 0.5);
    }
  }
  return lut->SetEntries(0, row.data(), n, channel);
}

bool ApplyLutChannelStep(uint32_t channel, const VXLut* lut, BufferTools* tools,
                         const VXBuffer2D* source, VXBuffer2D* destination)
{
  if (tools == nullptr || destination == nullptr || source == nullptr || lut == nullptr ||
      channel >= source->GetChannels()) {
    return false;
  }
  VXLut single;
  VXBuffer2D from;
  VXBuffer2D to;
  return single.CreateSquare(BitsNeeded(static_cast<int32_t>(lut->Entries())) - 1, 1, false) &&
         CopyTableChannel(lut, channel, &single, 0) && source->GetPlane(from, channel) &&
         destination->GetPlane(to, channel) && ApplyLut(tools, &from, &to, &single);
}

bool CephBrightExposure(BufferTools* tools, const VXBuffer2D* input, uint32_t channel,
                        uint32_t divisor)
{
  if (input == nullptr || divisor == 0) {
    return false;
  }
  const uint32_t sumLimit = static_cast<uint32_t>(input->GetWidth() * input->GetHeight()) / divisor;
  const float ratio = 0.3f;
  const uint32_t planeZero = 0;
  const bool bright = BufferTailRatioAbove(input, tools, &sumLimit, &channel, &ratio, &planeZero);
  return bright;
}

bool CephV1Kernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, VXImage* work,
                  uint32_t& low, uint32_t& high, bool& useWork, uint32_t channel, uint32_t divisor)
{
  if (tools == nullptr || work == nullptr || input == nullptr || channel >= input->GetChannels() ||
      divisor == 0) {
    return false;
  }
  if (type != velor::processing::kCephV1Linear && type != velor::processing::kCephV1Optim) {
    return false;
  }
  const bool bright = CephBrightExposure(tools, input, channel, divisor);
  VXLut lut;
  ScratchImage temporary;
  if (!lut.CreateForBuffer(*input, false)) {
    return false;
  }
  bool ok = true;
  if (!bright) {
    ok = CephGeometryCorrection(tools, channel, input, work);
  } else {
    // Only the bright path needs a second whole image.
    uint32_t lo = 0;
    uint32_t hi = 0;
    ok = temporary.AllocateAs(*input) &&
         CephGeometryCorrection(tools, channel, input, &temporary) &&
         HistogramWindow(tools, &temporary, lo, hi, true, channel, 100, 0.01f, 0.0001f) &&
         WindowCurveStep(channel, &lut, 0, lo, hi, true);
    if (ok && type == velor::processing::kCephV1Linear) {
      ok = ApplyLutChannelStep(channel, &lut, tools, &temporary, work);
    } else if (ok) {
      const bool shallow = input->GetBits() < 12;
      ok = ApplyLutChannelStep(channel, &lut, tools, &temporary, &temporary) &&
           LocalContrastPipeline(tools, channel, 200, 700, 300, shallow ? 127 : 32768, 15,
                                 shallow ? 255 : 65535, 40, 60, 5, work, &temporary);
    }
  }
  const float lowCut = 0.01f;
  const float highCut = 0.0005f;
  if (!ok || !BufferPercentileCut(work, tools, &low, &high, &channel, &lowCut, &highCut)) {
    return false;
  }
  useWork = true;
  return true;
}

} // namespace velor::processing
