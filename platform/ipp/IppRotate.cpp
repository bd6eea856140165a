// Rotation by an angle about the origin followed by a shift, nearest-neighbour only.
// Angles that are whole quarter turns use exact sines and cosines, so the usual
// "rotate by 90 degrees and move into the first quadrant" is an exact transpose, done in
// tiles that stay in cache.

#include <algorithm>
#include <cmath>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

void SinCos(double angle, double& s, double& c)
{
  const double turns = angle / 90.0;
  if (turns == std::floor(turns) && std::fabs(turns) < 1e9) {
    const int64_t q = ((static_cast<int64_t>(turns) % 4) + 4) % 4;
    static const double kSin[4] = {0.0, 1.0, 0.0, -1.0};
    static const double kCos[4] = {1.0, 0.0, -1.0, 0.0};
    s = kSin[q];
    c = kCos[q];
    return;
  }
  const double r = angle * 3.14159265358979323846 / 180.0;
  s = std::sin(r);
  c = std::cos(r);
}

template <class T>
IppStatus Rotate(const T* src, IppiSize srcSize, int32_t ss, IppiRect srcRoi, T* dst, int32_t ds,
                 IppiRect dstRoi, double angle, double xShift, double yShift, int32_t interpolation)
{
  if (src == nullptr || dst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (srcSize.width <= 0 || srcSize.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0) {
    return ippStsSizeErr;
  }
  if (ss <= 0 || ds <= 0) {
    return ippStsStepErr;
  }
  if (interpolation != IPPI_INTER_NN) {
    return ippStsInterpolationErr;
  }
  const int32_t sx0 = std::max(srcRoi.x, 0);
  const int32_t sy0 = std::max(srcRoi.y, 0);
  const int32_t sx1 = std::min(srcRoi.x + srcRoi.width, srcSize.width);
  const int32_t sy1 = std::min(srcRoi.y + srcRoi.height, srcSize.height);
  if (sx1 <= sx0 || sy1 <= sy0 || dstRoi.x < 0 || dstRoi.y < 0) {
    return ippStsRectErr;
  }
  double s = 0.0;
  double c = 0.0;
  SinCos(angle, s, c);
  // Inverse map: x = c (u - xShift) - s (v - yShift), y = s (u - xShift) + c (v - yShift).
  const bool exact =
      (s == 0.0 || c == 0.0) && xShift == std::floor(xShift) && yShift == std::floor(yShift);
  if (exact) {
    const int32_t is = static_cast<int32_t>(s);
    const int32_t ic = static_cast<int32_t>(c);
    const int64_t xs = static_cast<int64_t>(xShift);
    const int64_t ys = static_cast<int64_t>(yShift);
    // Quarter turns whose destination lies wholly over the source: rows of the destination
    // walk down or up a source column.
    const bool turned = is != 0;
    auto inside = [&](int64_t u, int64_t v) {
      const int64_t x = ic * (u - xs) - is * (v - ys);
      const int64_t y = is * (u - xs) + ic * (v - ys);
      return x >= sx0 && x < sx1 && y >= sy0 && y < sy1;
    };
    const int64_t u0 = dstRoi.x;
    const int64_t v0 = dstRoi.y;
    const int64_t u1 = dstRoi.x + dstRoi.width - 1;
    const int64_t v1 = dstRoi.y + dstRoi.height - 1;
    if (turned && inside(u0, v0) && inside(u1, v0) && inside(u0, v1) && inside(u1, v1)) {
      constexpr int32_t block = 64;
      const ptrdiff_t down = static_cast<ptrdiff_t>(is) * ss; // source bytes per destination step
      for (int32_t tv = dstRoi.y; tv <= v1; tv += block) {
        const int32_t tvEnd = static_cast<int32_t>(std::min<int64_t>(tv + block, v1 + 1));
        for (int32_t tu = dstRoi.x; tu <= u1; tu += block) {
          const int32_t tuEnd = static_cast<int32_t>(std::min<int64_t>(tu + block, u1 + 1));
          for (int32_t v = tv; v < tvEnd; ++v) {
            T* out = Row(dst, ds, v);
            const int64_t x = -is * (v - ys);
            const int64_t y = is * (tu - xs);
            const uint8_t* p =
                reinterpret_cast<const uint8_t*>(Row(src, ss, static_cast<int32_t>(y)) + x);
            for (int32_t u = tu; u < tuEnd; ++u, p += down) {
              out[u] = *reinterpret_cast<const T*>(p);
            }
          }
        }
      }
      return ippStsNoErr;
    }
    constexpr int32_t tile = 32;
    for (int32_t tv = dstRoi.y; tv < dstRoi.y + dstRoi.height; tv += tile) {
      const int32_t tvEnd = std::min(tv + tile, dstRoi.y + dstRoi.height);
      for (int32_t tu = dstRoi.x; tu < dstRoi.x + dstRoi.width; tu += tile) {
        const int32_t tuEnd = std::min(tu + tile, dstRoi.x + dstRoi.width);
        for (int32_t v = tv; v < tvEnd; ++v) {
          T* out = Row(dst, ds, v);
          for (int32_t u = tu; u < tuEnd; ++u) {
            const int64_t x = ic * (u - xs) - is * (v - ys);
            const int64_t y = is * (u - xs) + ic * (v - ys);
            if (x >= sx0 && x < sx1 && y >= sy0 && y < sy1) {
              out[u] = Row(src, ss, static_cast<int32_t>(y))[x];
            }
          }
        }
      }
    }
    return ippStsNoErr;
  }
  for (int32_t v = dstRoi.y; v < dstRoi.y + dstRoi.height; ++v) {
    T* out = Row(dst, ds, v);
    for (int32_t u = dstRoi.x; u < dstRoi.x + dstRoi.width; ++u) {
      const double x = c * (u - xShift) - s * (v - yShift);
      const double y = s * (u - xShift) + c * (v - yShift);
      const double rx = std::floor(x + 0.5);
      const double ry = std::floor(y + 0.5);
      if (rx >= sx0 && rx < sx1 && ry >= sy0 && ry < sy1) {
        out[u] = Row(src, ss, static_cast<int32_t>(ry))[static_cast<int32_t>(rx)];
      }
    }
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

IppStatus ippiRotate_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int32_t srcStep, IppiRect srcROI,
                            Ipp8u* pDst, int32_t dstStep, IppiRect dstROI, double angle,
                            double xShift, double yShift, int32_t interpolation)
{
  return Rotate(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, angle, xShift, yShift,
                interpolation);
}

IppStatus ippiRotate_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int32_t srcStep, IppiRect srcROI,
                             Ipp16u* pDst, int32_t dstStep, IppiRect dstROI, double angle,
                             double xShift, double yShift, int32_t interpolation)
{
  return Rotate(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, angle, xShift, yShift,
                interpolation);
}

// The shift that makes the rotation turn about (xCenter, yCenter).
IppStatus ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                             double* yShift)
{
  if (xShift == nullptr || yShift == nullptr) {
    return ippStsNullPtrErr;
  }
  double s = 0.0;
  double c = 0.0;
  SinCos(angle, s, c);
  *xShift = xCenter - (xCenter * c + yCenter * s);
  *yShift = yCenter - (-xCenter * s + yCenter * c);
  return ippStsNoErr;
}

// Bounding box of the transformed corner samples: bound[0] the smallest x and y, bound[1] the
// largest.
IppStatus ippiGetRotateBound(IppiRect srcROI, double bound[2][2], double angle, double xShift,
                             double yShift)
{
  if (bound == nullptr) {
    return ippStsNullPtrErr;
  }
  if (srcROI.width <= 0 || srcROI.height <= 0) {
    return ippStsSizeErr;
  }
  double s = 0.0;
  double c = 0.0;
  SinCos(angle, s, c);
  const double xs[2] = {static_cast<double>(srcROI.x),
                        static_cast<double>(srcROI.x + srcROI.width - 1)};
  const double ys[2] = {static_cast<double>(srcROI.y),
                        static_cast<double>(srcROI.y + srcROI.height - 1)};
  bound[0][0] = bound[0][1] = INFINITY;
  bound[1][0] = bound[1][1] = -INFINITY;
  for (double x : xs) {
    for (double y : ys) {
      const double u = x * c + y * s + xShift;
      const double v = -x * s + y * c + yShift;
      bound[0][0] = std::min(bound[0][0], u);
      bound[0][1] = std::min(bound[0][1], v);
      bound[1][0] = std::max(bound[1][0], u);
      bound[1][1] = std::max(bound[1][1], v);
    }
  }
  return ippStsNoErr;
}

} // extern "C"
