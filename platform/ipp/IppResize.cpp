// Resampling with pixel-centre geometry, nearest, linear or cubic, separable: each source row
// that an output row needs is filtered horizontally once into a float row, and the output rows
// combine those rows vertically. Weights and arithmetic are single precision without fused
// operations, so results do not depend on the vector path.

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Taps of one output position along one axis: first source index (already limited to the
// ROI) of each tap and its weight.
struct AxisTaps
{
  int32_t taps = 1;
  bool doubling = false;      // linear, factor 2 from the first source sample: a fixed pattern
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
  a.doubling = interpolation == IPPI_INTER_LINEAR && factor == 2.0 && shift == 0.0 && first == 0 &&
               count == 2 * srcSize && srcSize >= 3;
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

// Doubling: output 2k is s[k - 1] / 4 + 3 s[k] / 4 and output 2k + 1 is 3 s[k] / 4 + s[k + 1] / 4,
// the same products and sums as the general taps, four source samples per step.
template <class T>
void Doubling(const T* row, const AxisTaps& ax, int32_t count, float* out, std::vector<float>& f)
{
  const int32_t n = count / 2;
  f.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    f[i] = static_cast<float>(row[i]);
  }
  const int32_t* idx = ax.index.data();
  const float* wt = ax.weight.data();
  auto general = [&](int32_t x) {
    out[x] = static_cast<float>(row[idx[2 * x]]) * wt[2 * x] +
             static_cast<float>(row[idx[2 * x + 1]]) * wt[2 * x + 1];
  };
  general(0);
  general(1);
  const __m128 quarter = _mm_set1_ps(0.25f);
  const __m128 threeQuarters = _mm_set1_ps(0.75f);
  int32_t k = 1;
  for (; k + 4 <= n - 1; k += 4) {
    const __m128 a = _mm_loadu_ps(&f[k - 1]);
    const __m128 b = _mm_loadu_ps(&f[k]);
    const __m128 c = _mm_loadu_ps(&f[k + 1]);
    const __m128 e = _mm_add_ps(_mm_mul_ps(a, quarter), _mm_mul_ps(b, threeQuarters));
    const __m128 o = _mm_add_ps(_mm_mul_ps(b, threeQuarters), _mm_mul_ps(c, quarter));
    _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(e, o));
    _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(e, o));
  }
  for (int32_t x = 2 * k; x < count; ++x) {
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

template <class T>
void Store(const float* v, T* out, int32_t count)
{
  constexpr float hi = static_cast<float>((1u << (8 * sizeof(T))) - 1u);
  for (int32_t x = 0; x < count; ++x) {
    float s = v[x] + 0.5f;
    s = s < 0.0f ? 0.0f : (s > hi ? hi : s);
    out[x] = static_cast<T>(static_cast<int32_t>(s));
  }
}

// Halving with linear interpolation samples exactly between four source samples, each weighted
// one quarter: the general path's value is (a + b + c + d + 2) >> 2, computed here directly.
template <class T>
void HalveLinear(const T* src, int32_t ss, T* dst, int32_t ds, int32_t w, int32_t h)
{
  for (int32_t y = 0; y < h; ++y) {
    const T* a = Row(src, ss, 2 * y);
    const T* b = Row(src, ss, 2 * y + 1);
    T* out = Row(dst, ds, y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t sum = uint32_t(a[2 * x]) + a[2 * x + 1] + b[2 * x] + b[2 * x + 1];
      out[x] = static_cast<T>((sum + 2u) >> 2);
    }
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
  std::vector<float> acc(static_cast<size_t>(w));
  std::vector<float> widened;
  auto filtered = [&](int32_t r) -> const float* {
    const int32_t slot = r % slots;
    float* p = rows.data() + static_cast<size_t>(slot) * w;
    if (held[slot] != r) {
      if (ax.doubling) {
        Doubling(Row(src, ss, r), ax, w, p, widened);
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
    if (ay.taps == 1) {
      Store(filtered(idx[0]), out, w);
      continue;
    }
    if (ay.taps == 2) {
      const float* a = filtered(idx[0]);
      const float* b = filtered(idx[1]);
      const float wa = wt[0];
      const float wb = wt[1];
      for (int32_t x = 0; x < w; ++x) {
        acc[x] = a[x] * wa + b[x] * wb;
      }
    } else {
      const float* a = filtered(idx[0]);
      const float* b = filtered(idx[1]);
      const float* c = filtered(idx[2]);
      const float* d = filtered(idx[3]);
      for (int32_t x = 0; x < w; ++x) {
        acc[x] = (a[x] * wt[0] + b[x] * wt[1]) + (c[x] * wt[2] + d[x] * wt[3]);
      }
    }
    Store(acc.data(), out, w);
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
