// Resampling with pixel-centre geometry, nearest, linear or cubic, separable: each source row
// that an output row needs is filtered horizontally once into a float row, and the output rows
// combine those rows vertically. Weights and arithmetic are single precision without fused
// operations, so results do not depend on the vector path.

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppResizeAvx2.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Taps of one output position along one axis: first source index (already limited to the
// ROI) of each tap and its weight.
struct AxisTaps
{
  int32_t taps = 1;
  // Factor 2 or 0.5 from the first source sample: the taps repeat with a period of one or two
  // outputs, so the interior runs on vectors (same products and sums as the general taps).
  bool doubling = false;
  bool halving = false;
  std::vector<int32_t> index; // n * taps
  std::vector<float> weight;  // n * taps
};

float CubicWeight(double t)
{
  const double a = -0.5;
  t = std::fabs(t);
  if (t < 1.0) {
    return static_cast<float>(((a + 2.0) * t - (a + 3.0)) * t * t + 1.0);
  }
  if (t < 2.0) {
    return static_cast<float>(((a * t - 5.0 * a) * t + 8.0 * a) * t - 4.0 * a);
  }
  return 0.0f;
}

AxisTaps MakeTaps(int32_t count, int32_t first, double factor, double shift, int32_t srcStart,
                  int32_t srcSize, int32_t interpolation)
{
  AxisTaps a;
  a.taps = interpolation == IPPI_INTER_NN ? 1 : (interpolation == IPPI_INTER_LINEAR ? 2 : 4);
  a.index.resize(static_cast<size_t>(count) * a.taps);
  a.weight.resize(static_cast<size_t>(count) * a.taps);
  const int32_t last = srcStart + srcSize - 1;
  a.doubling = interpolation != IPPI_INTER_NN && factor == 2.0 && shift == 0.0 && first == 0 &&
               srcStart == 0 && count == 2 * srcSize && srcSize >= 8;
  a.halving = interpolation == IPPI_INTER_CUBIC && factor == 0.5 && shift == 0.0 && first == 0 &&
              srcStart == 0 && 2 * count <= srcSize && count >= 8;
  for (int32_t i = 0; i < count; ++i) {
    const double pos = (first + i + 0.5 - shift) / factor - 0.5 + srcStart;
    int32_t* idx = &a.index[static_cast<size_t>(i) * a.taps];
    float* wt = &a.weight[static_cast<size_t>(i) * a.taps];
    if (interpolation == IPPI_INTER_NN) {
      idx[0] = std::clamp(static_cast<int32_t>(std::floor(pos + 0.5)), srcStart, last);
      wt[0] = 1.0f;
      continue;
    }
    const double base = std::floor(pos);
    const double f = pos - base;
    const int32_t b = static_cast<int32_t>(base);
    if (interpolation == IPPI_INTER_LINEAR) {
      idx[0] = std::clamp(b, srcStart, last);
      idx[1] = std::clamp(b + 1, srcStart, last);
      wt[1] = static_cast<float>(f);
      wt[0] = 1.0f - wt[1];
      continue;
    }
    for (int32_t t = 0; t < 4; ++t) {
      idx[t] = std::clamp(b - 1 + t, srcStart, last);
      wt[t] = CubicWeight(f - (t - 1));
    }
  }
  return a;
}

// Doubling: even outputs 2k and odd outputs 2k + 1 each use one fixed set of weights on
// consecutive source samples (linear: k - 1, k and k, k + 1; cubic: k - 2 .. k + 1 and
// k - 1 .. k + 2), four source positions per step.
template <class T>
void Doubling(const T* row, const AxisTaps& ax, int32_t count, float* out, std::vector<float>& f)
{
  const int32_t n = count / 2;
  const int32_t taps = ax.taps;
  f.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    f[i] = static_cast<float>(row[i]);
  }
  const int32_t* idx = ax.index.data();
  const float* wt = ax.weight.data();
  auto general = [&](int32_t x) {
    const int32_t* i = idx + taps * x;
    const float* w = wt + taps * x;
    if (taps == 2) {
      out[x] = static_cast<float>(row[i[0]]) * w[0] + static_cast<float>(row[i[1]]) * w[1];
    } else {
      out[x] = (static_cast<float>(row[i[0]]) * w[0] + static_cast<float>(row[i[1]]) * w[1]) +
               (static_cast<float>(row[i[2]]) * w[2] + static_cast<float>(row[i[3]]) * w[3]);
    }
  };
  // Outputs 4 and 5 are interior for both kinds: their taps give the even and odd weights.
  const float* we = wt + taps * 4;
  const float* wo = wt + taps * 5;
  const int32_t reach = taps == 2 ? 1 : 2; // source samples needed on each side of k
  const int32_t kFirst = reach;
  int32_t k = kFirst;
  for (int32_t x = 0; x < 2 * kFirst; ++x) {
    general(x);
  }
  if (taps == 2) {
    const __m128 e0 = _mm_set1_ps(we[0]);
    const __m128 e1 = _mm_set1_ps(we[1]);
    const __m128 o0 = _mm_set1_ps(wo[0]);
    const __m128 o1 = _mm_set1_ps(wo[1]);
    for (; k + 4 + reach <= n; k += 4) {
      const __m128 a = _mm_loadu_ps(&f[k - 1]);
      const __m128 b = _mm_loadu_ps(&f[k]);
      const __m128 c = _mm_loadu_ps(&f[k + 1]);
      const __m128 e = _mm_add_ps(_mm_mul_ps(a, e0), _mm_mul_ps(b, e1));
      const __m128 o = _mm_add_ps(_mm_mul_ps(b, o0), _mm_mul_ps(c, o1));
      _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(e, o));
      _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(e, o));
    }
  } else {
    __m128 e[4];
    __m128 o[4];
    for (int32_t t = 0; t < 4; ++t) {
      e[t] = _mm_set1_ps(we[t]);
      o[t] = _mm_set1_ps(wo[t]);
    }
    for (; k + 4 + reach <= n; k += 4) {
      const __m128 m2 = _mm_loadu_ps(&f[k - 2]);
      const __m128 m1 = _mm_loadu_ps(&f[k - 1]);
      const __m128 z0 = _mm_loadu_ps(&f[k]);
      const __m128 p1 = _mm_loadu_ps(&f[k + 1]);
      const __m128 p2 = _mm_loadu_ps(&f[k + 2]);
      const __m128 ev = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m2, e[0]), _mm_mul_ps(m1, e[1])),
                                   _mm_add_ps(_mm_mul_ps(z0, e[2]), _mm_mul_ps(p1, e[3])));
      const __m128 od = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m1, o[0]), _mm_mul_ps(z0, o[1])),
                                   _mm_add_ps(_mm_mul_ps(p1, o[2]), _mm_mul_ps(p2, o[3])));
      _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(ev, od));
      _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(ev, od));
    }
  }
  for (int32_t x = 2 * k; x < count; ++x) {
    general(x);
  }
}

// Cubic halving: output x uses source samples 2x - 1 .. 2x + 2 with fixed weights; the even and
// odd source samples are separated by shuffles, four outputs per step.
template <class T>
void Halving(const T* row, const AxisTaps& ax, int32_t count, float* out, std::vector<float>& f,
             int32_t srcCount)
{
  f.resize(static_cast<size_t>(srcCount));
  for (int32_t i = 0; i < srcCount; ++i) {
    f[i] = static_cast<float>(row[i]);
  }
  const int32_t* idx = ax.index.data();
  const float* wt = ax.weight.data();
  auto general = [&](int32_t x) {
    const int32_t* i = idx + 4 * x;
    const float* w = wt + 4 * x;
    out[x] = (static_cast<float>(row[i[0]]) * w[0] + static_cast<float>(row[i[1]]) * w[1]) +
             (static_cast<float>(row[i[2]]) * w[2] + static_cast<float>(row[i[3]]) * w[3]);
  };
  general(0);
  const float* wh = wt + 4 * 1;
  const __m128 w0 = _mm_set1_ps(wh[0]);
  const __m128 w1 = _mm_set1_ps(wh[1]);
  const __m128 w2 = _mm_set1_ps(wh[2]);
  const __m128 w3 = _mm_set1_ps(wh[3]);
  int32_t x = 1;
  for (; x + 4 <= count && 2 * (x + 3) + 6 < srcCount; x += 4) {
    const float* a = &f[2 * x - 1];
    const __m128 aLo = _mm_loadu_ps(a);
    const __m128 aHi = _mm_loadu_ps(a + 4);
    const __m128 bLo = _mm_loadu_ps(a + 2);
    const __m128 bHi = _mm_loadu_ps(a + 6);
    const __m128 t0 = _mm_shuffle_ps(aLo, aHi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 t1 = _mm_shuffle_ps(aLo, aHi, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 t2 = _mm_shuffle_ps(bLo, bHi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 t3 = _mm_shuffle_ps(bLo, bHi, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t0, w0), _mm_mul_ps(t1, w1)),
                                _mm_add_ps(_mm_mul_ps(t2, w2), _mm_mul_ps(t3, w3)));
    _mm_storeu_ps(out + x, v);
  }
  for (; x < count; ++x) {
    general(x);
  }
}

template <class T>
void Horizontal(const T* row, const AxisTaps& ax, int32_t count, float* out)
{
  const int32_t* idx = ax.index.data();
  const float* wt = ax.weight.data();
  switch (ax.taps) {
  case 1:
    for (int32_t x = 0; x < count; ++x) {
      out[x] = static_cast<float>(row[idx[x]]);
    }
    break;
  case 2:
    for (int32_t x = 0; x < count; ++x) {
      const float a = static_cast<float>(row[idx[2 * x]]) * wt[2 * x];
      const float b = static_cast<float>(row[idx[2 * x + 1]]) * wt[2 * x + 1];
      out[x] = a + b;
    }
    break;
  default:
    for (int32_t x = 0; x < count; ++x) {
      const int32_t* i = idx + 4 * x;
      const float* w = wt + 4 * x;
      const float a = static_cast<float>(row[i[0]]) * w[0];
      const float b = static_cast<float>(row[i[1]]) * w[1];
      const float c = static_cast<float>(row[i[2]]) * w[2];
      const float d = static_cast<float>(row[i[3]]) * w[3];
      out[x] = (a + b) + (c + d);
    }
    break;
  }
}

// Rounded (adding one half, then truncating: every value is at least 0 after the clamp) and
// saturated to the sample type, sixteen or eight samples per step.
inline __m128i RoundClamp4(__m128 v, __m128 hi)
{
  v = _mm_add_ps(v, _mm_set1_ps(0.5f));
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), hi);
  return _mm_cvttps_epi32(v);
}

inline void Store4x4(__m128 a, __m128 b, __m128 c, __m128 d, uint8_t* out)
{
  const __m128 hi = _mm_set1_ps(255.0f);
  const __m128i ab = _mm_packs_epi32(RoundClamp4(a, hi), RoundClamp4(b, hi));
  const __m128i cd = _mm_packs_epi32(RoundClamp4(c, hi), RoundClamp4(d, hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(ab, cd));
}

inline void Store4x2(__m128 a, __m128 b, uint16_t* out)
{
  const __m128 hi = _mm_set1_ps(65535.0f);
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i lo = _mm_sub_epi32(RoundClamp4(a, hi), bias);
  const __m128i up = _mm_sub_epi32(RoundClamp4(b, hi), bias);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_xor_si128(_mm_packs_epi32(lo, up), _mm_set1_epi16(-32768)));
}

template <class T>
inline T StoreOne(float v)
{
  constexpr float hi = static_cast<float>((1u << (8 * sizeof(T))) - 1u);
  float s = v + 0.5f;
  s = s < 0.0f ? 0.0f : (s > hi ? hi : s);
  return static_cast<T>(static_cast<int32_t>(s));
}

// Vertical combination of up to four filtered rows with their weights, rounded and stored:
// (r0 w0 + r1 w1) + (r2 w2 + r3 w3) for four taps, r0 w0 + r1 w1 for two, r0 for one.
template <class T>
void CombineStore(const float* const* r, const float* wt, int32_t taps, T* out, int32_t count)
{
  auto value = [&](int32_t x) {
    if (taps == 1) {
      return r[0][x];
    }
    if (taps == 2) {
      return r[0][x] * wt[0] + r[1][x] * wt[1];
    }
    return (r[0][x] * wt[0] + r[1][x] * wt[1]) + (r[2][x] * wt[2] + r[3][x] * wt[3]);
  };
  const __m128 w0 = _mm_set1_ps(wt[0]);
  const __m128 w1 = _mm_set1_ps(taps > 1 ? wt[1] : 0.0f);
  const __m128 w2 = _mm_set1_ps(taps > 2 ? wt[2] : 0.0f);
  const __m128 w3 = _mm_set1_ps(taps > 2 ? wt[3] : 0.0f);
  auto vec = [&](int32_t x) {
    if (taps == 1) {
      return _mm_loadu_ps(r[0] + x);
    }
    const __m128 p =
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r[0] + x), w0), _mm_mul_ps(_mm_loadu_ps(r[1] + x), w1));
    if (taps == 2) {
      return p;
    }
    const __m128 q =
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r[2] + x), w2), _mm_mul_ps(_mm_loadu_ps(r[3] + x), w3));
    return _mm_add_ps(p, q);
  };
  int32_t x = ipp::UseAvx2() ? ipp::CombineStoreAvx2(r, wt, taps, out, count) : 0;
  if constexpr (sizeof(T) == 1) {
    for (; x + 16 <= count; x += 16) {
      Store4x4(vec(x), vec(x + 4), vec(x + 8), vec(x + 12), out + x);
    }
  } else {
    for (; x + 8 <= count; x += 8) {
      Store4x2(vec(x), vec(x + 4), out + x);
    }
  }
  for (; x < count; ++x) {
    out[x] = StoreOne<T>(value(x));
  }
}

// Halving with linear interpolation samples exactly between four source samples, each weighted
// one quarter: the general path's value is (a + b + c + d + 2) >> 2, computed here directly.
inline void HalveRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t w)
{
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i two = _mm_set1_epi16(2);
  int32_t x = ipp::UseAvx2() ? ipp::HalveRowAvx2(a, b, out, w) : 0;
  for (; x + 8 <= w; x += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x));
    __m128i sum = _mm_add_epi16(_mm_and_si128(p, low), _mm_srli_epi16(p, 8));
    sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_and_si128(q, low), _mm_srli_epi16(q, 8)));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(sum, sum));
  }
  for (; x < w; ++x) {
    const uint32_t sum = uint32_t(a[2 * x]) + a[2 * x + 1] + b[2 * x] + b[2 * x + 1];
    out[x] = static_cast<uint8_t>((sum + 2u) >> 2);
  }
}

inline void HalveRow(const uint16_t* a, const uint16_t* b, uint16_t* out, int32_t w)
{
  const __m128i low = _mm_set1_epi32(0xFFFF);
  const __m128i two = _mm_set1_epi32(2);
  const __m128i bias = _mm_set1_epi32(32768);
  int32_t x = ipp::UseAvx2() ? ipp::HalveRowAvx2(a, b, out, w) : 0;
  for (; x + 8 <= w; x += 8) {
    __m128i sums[2];
    for (int32_t half = 0; half < 2; ++half) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + 8 * half));
      const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + 8 * half));
      __m128i sum = _mm_add_epi32(_mm_and_si128(p, low), _mm_srli_epi32(p, 16));
      sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_and_si128(q, low), _mm_srli_epi32(q, 16)));
      sums[half] = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sum, two), 2), bias);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_xor_si128(_mm_packs_epi32(sums[0], sums[1]), _mm_set1_epi16(-32768)));
  }
  for (; x < w; ++x) {
    const uint32_t sum = uint32_t(a[2 * x]) + a[2 * x + 1] + b[2 * x] + b[2 * x + 1];
    out[x] = static_cast<uint16_t>((sum + 2u) >> 2);
  }
}

// Halving with linear interpolation samples exactly between four source samples, each weighted
// one quarter: the general path's value is (a + b + c + d + 2) >> 2, computed here directly.
template <class T>
void HalveLinear(const T* src, int32_t ss, T* dst, int32_t ds, int32_t w, int32_t h)
{
  for (int32_t y = 0; y < h; ++y) {
    HalveRow(Row(src, ss, 2 * y), Row(src, ss, 2 * y + 1), Row(dst, ds, y), w);
  }
}

template <class T>
IppStatus Resize(const T* src, IppiSize srcSize, int32_t ss, IppiRect srcRoi, T* dst, int32_t ds,
                 IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
                 int32_t interpolation, Ipp8u* buffer)
{
  if (src == nullptr || dst == nullptr || buffer == nullptr) {
    return ippStsNullPtrErr;
  }
  if (srcSize.width <= 0 || srcSize.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0) {
    return ippStsSizeErr;
  }
  if (ss <= 0 || ds <= 0) {
    return ippStsStepErr;
  }
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) {
    return ippStsResizeFactorErr;
  }
  if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR &&
      interpolation != IPPI_INTER_CUBIC) {
    return ippStsInterpolationErr;
  }
  // The source ROI limited to the image.
  const int32_t x0 = std::max(srcRoi.x, 0);
  const int32_t y0 = std::max(srcRoi.y, 0);
  const int32_t x1 = std::min(srcRoi.x + srcRoi.width, srcSize.width);
  const int32_t y1 = std::min(srcRoi.y + srcRoi.height, srcSize.height);
  if (x1 <= x0 || y1 <= y0 || dstRoi.x < 0 || dstRoi.y < 0) {
    return ippStsRectErr;
  }
  if (interpolation == IPPI_INTER_LINEAR && xFactor == 0.5 && yFactor == 0.5 && xShift == 0.0 &&
      yShift == 0.0 && x0 == 0 && y0 == 0 && dstRoi.x == 0 && dstRoi.y == 0 &&
      2 * dstRoi.width <= x1 && 2 * dstRoi.height <= y1) {
    HalveLinear(src, ss, dst, ds, dstRoi.width, dstRoi.height);
    return ippStsNoErr;
  }
  const AxisTaps ax = MakeTaps(dstRoi.width, dstRoi.x, xFactor, xShift, x0, x1 - x0, interpolation);
  const AxisTaps ay =
      MakeTaps(dstRoi.height, dstRoi.y, yFactor, yShift, y0, y1 - y0, interpolation);
  const int32_t w = dstRoi.width;
  // A small cache of horizontally filtered source rows, by source row index.
  const int32_t slots = 8;
  std::vector<float> rows(static_cast<size_t>(w) * slots);
  std::vector<int32_t> held(slots, -1);
  std::vector<float> widened;
  auto filtered = [&](int32_t r) -> const float* {
    const int32_t slot = r % slots;
    float* p = rows.data() + static_cast<size_t>(slot) * w;
    if (held[slot] != r) {
      if (ax.doubling) {
        Doubling(Row(src, ss, r), ax, w, p, widened);
      } else if (ax.halving) {
        Halving(Row(src, ss, r), ax, w, p, widened, x1);
      } else {
        Horizontal(Row(src, ss, r), ax, w, p);
      }
      held[slot] = r;
    }
    return p;
  };
  for (int32_t y = 0; y < dstRoi.height; ++y) {
    const int32_t* idx = &ay.index[static_cast<size_t>(y) * ay.taps];
    const float* wt = &ay.weight[static_cast<size_t>(y) * ay.taps];
    T* out = Row(dst, ds, dstRoi.y + y) + dstRoi.x;
    const float* rowsOf[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int32_t t = 0; t < ay.taps; ++t) {
      rowsOf[t] = filtered(idx[t]);
    }
    CombineStore(rowsOf, wt, ay.taps, out, w);
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int32_t nChannel,
                               int32_t interpolation, int32_t* pSize)
{
  if (pSize == nullptr) {
    return ippStsNullPtrErr;
  }
  if (srcROI.width <= 0 || srcROI.height <= 0 || dstROI.width <= 0 || dstROI.height <= 0 ||
      nChannel != 1) {
    return ippStsSizeErr;
  }
  if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR &&
      interpolation != IPPI_INTER_CUBIC) {
    return ippStsInterpolationErr;
  }
  // The work rows are kept by the call itself; the buffer only has to exist.
  *pSize = 64;
  return ippStsNoErr;
}

IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcROI, Ipp8u* pDst, int32_t dstStep, IppiRect dstROI,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* pBuffer)
{
  return Resize(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                yShift, interpolation, pBuffer);
}

IppStatus ippiResizeSqrPixel_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int32_t srcStep,
                                     IppiRect srcROI, Ipp16u* pDst, int32_t dstStep,
                                     IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                     double yShift, int32_t interpolation, Ipp8u* pBuffer)
{
  return Resize(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                yShift, interpolation, pBuffer);
}

} // extern "C"
