// Rotation by an angle about the origin followed by a shift, nearest-neighbour only.
// Angles that are whole quarter turns use exact sines and cosines, so the usual
// "rotate by 90 degrees and move into the first quadrant" is an exact transpose, done in
// tiles that stay in cache.

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// 8 x 8 transposes: rows[k] holds row k; afterwards rows[m] holds column m.
inline void Transpose8x8(__m128i* r, uint16_t)
{
  // The unnamed second parameter only selects the overload by sample type. This first round pairs
  // neighbouring rows: t0 starts r0[0], r1[0], r0[1], r1[1].
  const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]);
  const __m128i t1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]);
  const __m128i t3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]);
  const __m128i t5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]);
  const __m128i t7 = _mm_unpackhi_epi16(r[6], r[7]);
  // Now u0 holds columns 0 and 1 of rows 0 to 3, and u4 the same columns of rows 4 to 7; joining
  // their low halves below gives the whole of column 0.
  const __m128i u0 = _mm_unpacklo_epi32(t0, t2);
  const __m128i u1 = _mm_unpackhi_epi32(t0, t2);
  const __m128i u2 = _mm_unpacklo_epi32(t1, t3);
  const __m128i u3 = _mm_unpackhi_epi32(t1, t3);
  const __m128i u4 = _mm_unpacklo_epi32(t4, t6);
  const __m128i u5 = _mm_unpackhi_epi32(t4, t6);
  const __m128i u6 = _mm_unpacklo_epi32(t5, t7);
  const __m128i u7 = _mm_unpackhi_epi32(t5, t7);
  r[0] = _mm_unpacklo_epi64(u0, u4);
  r[1] = _mm_unpackhi_epi64(u0, u4);
  r[2] = _mm_unpacklo_epi64(u1, u5);
  r[3] = _mm_unpackhi_epi64(u1, u5);
  r[4] = _mm_unpacklo_epi64(u2, u6);
  r[5] = _mm_unpackhi_epi64(u2, u6);
  r[6] = _mm_unpacklo_epi64(u3, u7);
  r[7] = _mm_unpackhi_epi64(u3, u7);
}

// Bytes: the eight rows sit in the low halves; column m ends in the low half of r[m].
inline void Transpose8x8(__m128i* r, uint8_t)
{
  const __m128i t0 = _mm_unpacklo_epi8(r[0], r[1]);
  const __m128i t1 = _mm_unpacklo_epi8(r[2], r[3]);
  const __m128i t2 = _mm_unpacklo_epi8(r[4], r[5]);
  const __m128i t3 = _mm_unpacklo_epi8(r[6], r[7]);
  const __m128i u0 = _mm_unpacklo_epi16(t0, t1);
  const __m128i u1 = _mm_unpackhi_epi16(t0, t1);
  const __m128i u2 = _mm_unpacklo_epi16(t2, t3);
  const __m128i u3 = _mm_unpackhi_epi16(t2, t3);
  // Each v register carries two finished columns, eight bytes apiece, which is why the odd results
  // are shifted down by 8 bytes afterwards.
  const __m128i v0 = _mm_unpacklo_epi32(u0, u2);
  const __m128i v1 = _mm_unpackhi_epi32(u0, u2);
  const __m128i v2 = _mm_unpacklo_epi32(u1, u3);
  const __m128i v3 = _mm_unpackhi_epi32(u1, u3);
  r[0] = v0;
  r[1] = _mm_srli_si128(v0, 8);
  r[2] = v1;
  r[3] = _mm_srli_si128(v1, 8);
  r[4] = v2;
  r[5] = _mm_srli_si128(v2, 8);
  r[6] = v3;
  r[7] = _mm_srli_si128(v3, 8);
}

template <class T>
inline __m128i LoadRow8(const T* p)
{
  // Exactly eight samples are read, 8 bytes or 16, so a block at the edge of the source region
  // does not read beyond it.
  if constexpr (sizeof(T) == 1) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
}

template <class T>
inline void StoreRow8(T* p, __m128i v)
{
  // The byte form writes only the low 8 bytes; a full register store would overwrite the eight
  // destination samples to the right of the block.
  if constexpr (sizeof(T) == 1) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
}

// A quarter turn (is = 1: 90 degrees, -1: 270) of the destination block whose top-left sample
// is (u0, v0): destination (u, v) takes source row is (u - xs), column -is (v - ys).
template <class T>
void TurnBlock(const T* src, int32_t ss, T* dst, int32_t ds, int32_t u0, int32_t v0, int32_t is,
               int64_t xs, int64_t ys)
{
  // Loads run left to right, so the block needs its smallest source column. For is = 1 the column
  // is ys - v, smallest at v0 + 7: with ys = 99 and v0 = 0 the load covers columns 92 to 99.
  const int64_t first = is > 0 ? ys - v0 - 7 : v0 - ys; // leftmost source column
  __m128i r[8];
  for (int32_t k = 0; k < 8; ++k) {
    // Register k takes the source row that feeds destination column u0 + k, so after the transpose
    // lane k is already in its place. For is = -1 the source rows are visited upwards.
    const int64_t y = is * (u0 + k - xs);
    r[k] = LoadRow8(Row(src, ss, static_cast<int32_t>(y)) + first);
  }
  Transpose8x8(r, T{});
  for (int32_t m = 0; m < 8; ++m) {
    // Register m holds source column first + m. At 90 degrees columns run against destination
    // rows, so column 92 in the example above belongs to row 7 and column 99 to row 0.
    const int32_t v = is > 0 ? v0 + 7 - m : v0 + m;
    StoreRow8(Row(dst, ds, v) + u0, r[m]);
  }
}

// Sine and cosine of an angle in degrees. Whole quarter turns come from a table because std::cos
// of a rounded pi / 2 is a tiny non-zero number, which would fail the zero test that opens the
// exact path in Rotate.
void SinCos(double angle, double& s, double& c)
{
  const double turns = angle / 90.0;
  // The magnitude limit keeps the cast to int64_t in range and also turns infinities away from the
  // table.
  if (turns == std::floor(turns) && std::fabs(turns) < 1e9) {
    // The remainder of a negative number is negative in C++, hence the + 4: -90 degrees gives -1,
    // then 3, the entry for 270 degrees.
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

// Walks the destination and looks up the source sample for each position, so no holes appear.
// Positions that map outside the clipped source region keep their previous contents, and the
// status is still ippStsNoErr even if nothing was written. Both rectangles are in coordinates
// counted from the image pointers, not from the corner of the region.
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
  // The source region is clipped to the image as half-open ranges: x = -5 with width 20 leaves
  // columns 0 to 14.
  const int32_t sx0 = std::max(srcRoi.x, 0);
  const int32_t sy0 = std::max(srcRoi.y, 0);
  const int32_t sx1 = std::min(srcRoi.x + srcRoi.width, srcSize.width);
  const int32_t sy1 = std::min(srcRoi.y + srcRoi.height, srcSize.height);
  // No destination size is passed, so only negative origins can be refused here; the caller must
  // make sure that the region fits its buffer.
  if (sx1 <= sx0 || sy1 <= sy0 || dstRoi.x < 0 || dstRoi.y < 0) {
    return ippStsRectErr;
  }
  double s = 0.0;
  double c = 0.0;
  SinCos(angle, s, c);
  // Inverse map: x = c (u - xShift) - s (v - yShift), y = s (u - xShift) + c (v - yShift).
  const bool exact =
      (s == 0.0 || c == 0.0) && xShift == std::floor(xShift) && yShift == std::floor(yShift);
  // When one of s and c is zero the other is 1 or -1, and with whole shifts the mapping stays in
  // integers, with no rounding to decide.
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
    // A quarter turn maps the destination rectangle onto an upright source rectangle, so four
    // corners inside mean that every sample is inside. That is what allows the block and strip
    // code to go without a bounds test per sample.
    if (turned && inside(u0, v0) && inside(u1, v0) && inside(u0, v1) && inside(u1, v1)) {
      // Whole 8 x 8 blocks by register transposes; the strips along the right and bottom edges
      // sample by sample below.
      const int32_t fullU = dstRoi.x + (dstRoi.width / 8) * 8;
      const int32_t fullV = dstRoi.y + (dstRoi.height / 8) * 8;
      for (int32_t v = dstRoi.y; v < fullV; v += 8) {
        for (int32_t u = dstRoi.x; u < fullU; u += 8) {
          TurnBlock(src, ss, dst, ds, u, v, is, xs, ys);
        }
      }
      // The inverse map with the ic terms left out, since the cosine is zero for a quarter turn.
      auto single = [&](int32_t u, int32_t v) {
        const int64_t x = -is * (v - ys);
        const int64_t y = is * (u - xs);
        Row(dst, ds, v)[u] = Row(src, ss, static_cast<int32_t>(y))[x];
      };
      // The right strip stops at fullV and the bottom strip spans the full width, so the corner
      // they share is written once.
      for (int32_t v = dstRoi.y; v < fullV; ++v) {
        for (int32_t u = fullU; u <= u1; ++u) {
          single(u, v);
        }
      }
      for (int32_t v = fullV; v <= v1; ++v) {
        for (int32_t u = dstRoi.x; u <= u1; ++u) {
          single(u, v);
        }
      }
      return ippStsNoErr;
    }
    // This path takes 0 and 180 degrees, and quarter turns that reach outside the source. In a
    // quarter turn each step in u moves to another source row, so a tile limits the rows in use to
    // 32 at a time.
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
      // Rounds to the nearest sample with halves going up: -0.5 becomes 0 and is accepted by a
      // region starting at 0, while -0.6 becomes -1 and is skipped.
      const double rx = std::floor(x + 0.5);
      const double ry = std::floor(y + 0.5);
      // The comparison is made on doubles before the casts, so only values within the source
      // region are converted to int32_t.
      if (rx >= sx0 && rx < sx1 && ry >= sy0 && ry < sy1) {
        out[u] = Row(src, ss, static_cast<int32_t>(ry))[static_cast<int32_t>(rx)];
      }
    }
  }
  return ippStsNoErr;
}

} // namespace

extern "C" {

// The sample type deduced from the pointers picks the matching transpose and the load and store
// width inside Rotate.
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
  // The centre is put through the rotation without a shift, and the shift is what brings it back.
  // For centre (10, 20) and 90 degrees, s = 1 and c = 0 give (20, -10), so the shift is (-10, 30).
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
  // The last sample is at x + width - 1, so the bounds refer to sample positions; the number of
  // columns covered is the difference plus one.
  const double xs[2] = {static_cast<double>(srcROI.x),
                        static_cast<double>(srcROI.x + srcROI.width - 1)};
  const double ys[2] = {static_cast<double>(srcROI.y),
                        static_cast<double>(srcROI.y + srcROI.height - 1)};
  // Starting from infinities lets the first corner set all four bounds.
  bound[0][0] = bound[0][1] = INFINITY;
  bound[1][0] = bound[1][1] = -INFINITY;
  for (double x : xs) {
    for (double y : ys) {
      // The forward map, the inverse of the one in Rotate. A 4 x 3 region at the origin turned by
      // 90 degrees without shift has u from 0 to 2 and v from -3 to 0, so a yShift of 3 would
      // bring it into the first quadrant.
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
