// Colour conversions of planar 8-bit images.
// RGB and YUV: Y = 0.299 R + 0.587 G + 0.114 B, U = 0.492 (B - Y) + 128, V = 0.877 (R - Y) + 128
// (coefficients as published: U -0.147, -0.289, 0.436; V 0.615, -0.515, -0.100; back R = Y +
// 1.140 (V - 128), G = Y - 0.394 (U - 128) - 0.581 (V - 128), B = Y + 2.032 (U - 128)), in fixed
// point with 20 fraction bits, results truncated and saturated.
// HLS: hue, lightness and saturation scaled to 0..255, in integer arithmetic.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"

namespace {

using ipp::Row;

// Converts planar 8-bit images pixel by pixel between RGB and luminance, YUV and HLS. The four
// conversions with three output planes hand a per-pixel lambda to Planes3, which checks the
// arguments and walks the rows; the luminance conversion has its own loop because it writes one
// plane. The YUV pair replaces multiplications by lookups in shared tables, which GetTables fills
// on first use and which are only read afterwards. The HLS pair computes directly in integers and
// shares no state.
constexpr int32_t kBits = 20;

struct Table
{
  int32_t v[256];
};

// Coefficient times (i - offset) times 2^20, the magnitude rounded to single precision first,
// the product rounded to single precision and then to the nearest integer.
Table MakeTable(double coefficient, int32_t offset)
{
  // The factor i - offset has at most 8 significant bits, so base is exact in single precision and
  // only the product rounds. The sign goes on after rounding, so coefficients of opposite sign
  // give exactly opposite entries.
  Table t;
  const float magnitude = static_cast<float>(std::fabs(coefficient));
  for (int32_t i = 0; i < 256; ++i) {
    const float base = static_cast<float>((i - offset) * (1 << kBits));
    const int32_t rounded = static_cast<int32_t>(std::nearbyint(base * magnitude));
    t.v[i] = coefficient < 0 ? -rounded : rounded;
  }
  return t;
}

// The y, u and v tables are indexed by an R, G or B sample. The last four are indexed by a U or V
// sample and have the offset of 128 built in, so entry 128 is 0.
struct Tables
{
  Table yr, yg, yb, ur, ug, ub, vr, vg, vb;
  Table rv, gu, gv, bu;
};

const Tables& GetTables()
{
  static std::once_flag once;
  static Tables t;
  // call_once lets concurrent first callers wait until the tables are complete; the returned
  // reference stays valid because t is static.
  std::call_once(once, [] {
    t.yr = MakeTable(0.299, 0);
    t.yg = MakeTable(0.587, 0);
    t.yb = MakeTable(0.114, 0);
    t.ur = MakeTable(-0.147, 0);
    t.ug = MakeTable(-0.289, 0);
    t.ub = MakeTable(0.436, 0);
    t.vr = MakeTable(0.615, 0);
    t.vg = MakeTable(-0.515, 0);
    t.vb = MakeTable(-0.100, 0);
    t.rv = MakeTable(1.14, 128);
    t.gu = MakeTable(-0.394, 128);
    t.gv = MakeTable(-0.581, 128);
    t.bu = MakeTable(2.032, 128);
  });
  return t;
}

inline uint8_t Clamp8(int32_t v)
{
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

template <class Pixel>
IppStatus Planes3(const Ipp8u* const src[3], int32_t ss, Ipp8u* const dst[3], int32_t ds,
                  IppiSize size, Pixel pixel)
{
  // The arrays of plane pointers are tested before src[0] and the others are read from them below.
  if (src == nullptr || dst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (IppStatus s =
          ipp::CheckPlanes(size, {ss, ds}, src[0], src[1], src[2], dst[0], dst[1], dst[2]);
      s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* a = Row(src[0], ss, y);
    const Ipp8u* b = Row(src[1], ss, y);
    const Ipp8u* c = Row(src[2], ss, y);
    Ipp8u* p = Row(dst[0], ds, y);
    Ipp8u* q = Row(dst[1], ds, y);
    Ipp8u* r = Row(dst[2], ds, y);
    for (int32_t x = 0; x < size.width; ++x) {
      uint8_t o0 = 0;
      uint8_t o1 = 0;
      uint8_t o2 = 0;
      // The three inputs are read and the results held in locals before anything is stored, so a
      // destination plane may be the matching source plane if the steps are equal.
      pixel(a[x], b[x], c[x], o0, o1, o2);
      p[x] = o0;
      q[x] = o1;
      r[x] = o2;
    }
  }
  return ippStsNoErr;
}

// Gives one colour channel from a hue where 255 is a full turn. m1 and m2 are the channel's low
// and high levels times 255. Over the turn the channel climbs from m1 to m2 in the first sixth,
// stays at m2 up to the half, falls back by two thirds and then stays at m1.
void HlsChannel(int32_t h, int32_t m1, int32_t m2, uint8_t& out)
{
  // Callers shift the hue by 85 either way, so one correction is enough: -85 becomes 170, 340
  // becomes 85, and 255 becomes 0.
  if (h < 0) {
    h += 255;
  } else if (h > 254) {
    h -= 255;
  }
  const int32_t h6 = 6 * h;
  int32_t v;
  if (h6 < 255) {
    // The ramp weight h6 runs from 0 to 255 and the levels already carry a factor of 255, hence
    // the division by 255 * 255.
    v = (m1 * 255 + (m2 - m1) * h6) / 65025;
  } else if (h6 < 765) {
    v = m2 / 255;
  } else if (h6 < 1020) {
    v = (m1 * 255 + (m2 - m1) * (1020 - h6)) / 65025;
  } else {
    v = m1 / 255;
  }
  out = Clamp8(v);
}

} // namespace

extern "C" {

// Rounded to nearest: (19595 R + 38470 G + 7471 B + 2^15) >> 16.
IppStatus ippiRGBToY_JPEG_8u_P3C1R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* pDst,
                                   int32_t dstStep, IppiSize roiSize)
{
  if (pSrc == nullptr) {
    return ippStsNullPtrErr;
  }
  if (IppStatus s = ipp::CheckPlanes(roiSize, {srcStep, dstStep}, pSrc[0], pSrc[1], pSrc[2], pDst);
      s != ippStsNoErr) {
    return s;
  }
  for (int32_t y = 0; y < roiSize.height; ++y) {
    const Ipp8u* r = Row(pSrc[0], srcStep, y);
    const Ipp8u* g = Row(pSrc[1], srcStep, y);
    const Ipp8u* b = Row(pSrc[2], srcStep, y);
    Ipp8u* out = Row(pDst, dstStep, y);
    for (int32_t x = 0; x < roiSize.width; ++x) {
      // The weights add up to 65536, so white gives exactly 255 and no clamp is needed.
      out[x] = static_cast<Ipp8u>((19595u * r[x] + 38470u * g[x] + 7471u * b[x] + 32768u) >> 16);
    }
  }
  return ippStsNoErr;
}

IppStatus ippiRGBToYUV_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize)
{
  const Tables& t = GetTables();
  return Planes3(pSrc, srcStep, pDst, dstStep, roiSize,
                 [&t](uint8_t r, uint8_t g, uint8_t b, uint8_t& y, uint8_t& u, uint8_t& v) {
                   y = Clamp8((t.yr.v[r] + t.yg.v[g] + t.yb.v[b]) >> kBits);
                   // The right shift rounds negative sums down: pure red gives -37.485, which
                   // becomes -38 and then U = 90. Its V is 156 + 128 = 284, which the clamp brings
                   // to 255.
                   u = Clamp8(((t.ur.v[r] + t.ug.v[g] + t.ub.v[b]) >> kBits) + 128);
                   v = Clamp8(((t.vr.v[r] + t.vg.v[g] + t.vb.v[b]) >> kBits) + 128);
                 });
}

IppStatus ippiYUVToRGB_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize)
{
  const Tables& t = GetTables();
  return Planes3(pSrc, srcStep, pDst, dstStep, roiSize,
                 [&t](uint8_t y, uint8_t u, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b) {
                   r = Clamp8(y + (t.rv.v[v] >> kBits));
                   // Both chroma terms are added before the shift, so the fraction is dropped once
                   // and not twice.
                   g = Clamp8(y + ((t.gu.v[u] + t.gv.v[v]) >> kBits));
                   b = Clamp8(y + (t.bu.v[u] >> kBits));
                 });
}

// Planes in the order B, G, R.
IppStatus ippiBGRToHLS_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize)
{
  return Planes3(pSrc, srcStep, pDst, dstStep, roiSize,
                 [](int32_t b, int32_t g, int32_t r, uint8_t& hue, uint8_t& light, uint8_t& sat) {
                   const int32_t mn = std::min({r, g, b});
                   const int32_t mx = std::max({r, g, b});
                   light = static_cast<uint8_t>((mn + mx) >> 1);
                   // Greys leave here, since d would be 0 and is a divisor below.
                   if (mn == mx) {
                     hue = 0;
                     sat = 0;
                     return;
                   }
                   const int32_t d = mx - mn;
                   int32_t s = mn + mx;
                   // Folding the sum keeps s between d and 255, so the division is defined and
                   // saturation cannot pass 255. For R 200, G 100, B 150 the sum 300 becomes 210,
                   // and saturation is 100 * 255 / 210 = 121.
                   if (s > 255) {
                     s = 510 - s;
                   }
                   sat = Clamp8(d * 255 / s);
                   int32_t hv;
                   if (mx == r) {
                     // A negative difference is lifted by a full turn (1530 * d) before dividing,
                     // so the quotient is not negative: R 200, G 100, B 150 gives (-12750 +
                     // 153000) / 600 = 233. The green and blue branches start at 85 and 170; when
                     // two channels tie for the maximum, either branch gives the same hue.
                     hv = ((g - b) * 255 + (g < b ? 1530 * d : 0)) / (6 * d);
                   } else if (mx == g) {
                     hv = ((b - r) * 255 + 510 * d) / (6 * d);
                   } else {
                     hv = ((r - g) * 255 + 1020 * d) / (6 * d);
                   }
                   hue = Clamp8(hv);
                 });
}

// Destination planes in the order B, G, R.
IppStatus ippiHLSToBGR_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize)
{
  return Planes3(pSrc, srcStep, pDst, dstStep, roiSize,
                 [](int32_t hue, int32_t light, int32_t sat, uint8_t& b, uint8_t& g, uint8_t& r) {
                   if (sat == 0) {
                     r = g = b = static_cast<uint8_t>(light);
                     return;
                   }
                   // m1 + m2 is 510 * light, so the levels lie evenly around the lightness. With
                   // hue 0, light 127 and sat 255, m2 is 64770 and m1 is 0, which gives R 254, G
                   // 0, B 0.
                   const int32_t m2 =
                       light < 128 ? light * (255 + sat) : sat * 255 + (255 - sat) * light;
                   const int32_t m1 = 510 * light - m2;
                   HlsChannel(hue + 85, m1, m2, r);
                   HlsChannel(hue, m1, m2, g);
                   HlsChannel(hue - 85, m1, m2, b);
                 });
}

} // extern "C"
