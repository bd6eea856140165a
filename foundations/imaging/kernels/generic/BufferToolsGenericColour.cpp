// Colour-space conversions of the portable kernel set: RGB and YUV through fixed-point tables,
// RGB to grey, RGB and HLS in integer arithmetic, and the 3 x 3 colour twist.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"
#include "foundations/imaging/kernels/generic/RGB2YConversionBaseTemplate.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// With 20 bits the largest table entries stay near 2^28, so the sums of two or three entries below
// fit an int32_t.
constexpr int32_t kFractionBits = 20;

// Fixed-point tables with 20 fraction bits, 256 entries each.
struct ForwardTables
{
  int32_t yr[256], yg[256], yb[256];
  int32_t ur[256], ug[256], ub[256];
  int32_t vr[256], vg[256], vb[256];
};
// Indexed by the stored chroma byte. The two all-zero tables let red, green and blue use the same
// two-term sum.
struct InverseTables
{
  int32_t ur[256], vr[256]; // to red (U contributes nothing)
  int32_t ug[256], vg[256]; // to green
  int32_t ub[256], vb[256]; // to blue (V contributes nothing)
};

// Reach these through Forward() and Inverse(); read directly, they may still hold zeros.
ForwardTables gForward;
InverseTables gInverse;
std::once_flag gForwardBuilt;
std::once_flag gInverseBuilt;

// entry = c x base in single precision, rounded to the nearest integer (ties to even); the sign
// of the coefficient is applied after rounding its magnitude.
void FillTable(int32_t* table, double coefficient, int32_t offset)
{
  const float magnitude = static_cast<float>(std::fabs(coefficient));
  for (int32_t i = 0; i < 256; ++i) {
    // Exact in single precision, since i - offset needs at most 8 bits and the rest is a power of
    // two. Multiplying instead of shifting keeps negative differences well defined.
    const float base = static_cast<float>((i - offset) * (1 << kFractionBits));
    const float product = base * magnitude;
    const int32_t rounded = static_cast<int32_t>(std::nearbyint(product));
    table[i] = coefficient < 0 ? -rounded : rounded;
  }
}

void BuildForward()
{
  // The Y coefficients add up to 1 and those of U and of V to 0, so grey pixels have no chroma
  // apart from rounding.
  FillTable(gForward.yr, 0.299, 0);
  FillTable(gForward.yg, 0.587, 0);
  FillTable(gForward.yb, 0.114, 0);
  FillTable(gForward.ur, -0.147, 0);
  FillTable(gForward.ug, -0.289, 0);
  FillTable(gForward.ub, 0.436, 0);
  FillTable(gForward.vr, 0.615, 0);
  FillTable(gForward.vg, -0.515, 0);
  FillTable(gForward.vb, -0.100, 0);
}

void BuildInverse()
{
  // Offset 128 takes the bias off the stored chroma, so entry 128 is 0 in these tables.
  FillTable(gInverse.ur, 0.0, 128);
  FillTable(gInverse.vr, 1.14, 128);
  FillTable(gInverse.ug, -0.394, 128);
  FillTable(gInverse.vg, -0.581, 128);
  FillTable(gInverse.ub, 2.032, 128);
  FillTable(gInverse.vb, 0.0, 128);
}

const ForwardTables& Forward()
{
  // The first caller builds the tables while concurrent callers wait; afterwards they are only
  // read, so threads can share them without a lock.
  std::call_once(gForwardBuilt, BuildForward);
  return gForward;
}

const InverseTables& Inverse()
{
  std::call_once(gInverseBuilt, BuildInverse);
  return gInverse;
}

inline uint8_t Clamp8(int32_t v)
{
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

bool PlanesValid(const uint8_t* const* planes)
{
  return planes != nullptr && planes[0] != nullptr && planes[1] != nullptr && planes[2] != nullptr;
}

// Runs `pixel` over every position of three source and three destination planes. Each pixel's
// three samples are read before any is written, so the planes may be converted in place.
template <class T, class Pixel>
bool ForEachPixel(const T* const* src, T* const* dst, int32_t w, int32_t h, int32_t ss, int32_t ds,
                  Pixel pixel)
{
  if (src == nullptr || dst == nullptr || src[0] == nullptr || src[1] == nullptr ||
      src[2] == nullptr || dst[0] == nullptr || dst[1] == nullptr || dst[2] == nullptr) {
    return false;
  }
  if (!kernels::StrideFits<T>(w, h, ss) || !kernels::StrideFits<T>(w, h, ds)) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    const T* a = RowAt(src[0], ss, y);
    const T* b = RowAt(src[1], ss, y);
    const T* c = RowAt(src[2], ss, y);
    T* p = RowAt(dst[0], ds, y);
    T* q = RowAt(dst[1], ds, y);
    T* r = RowAt(dst[2], ds, y);
    for (int32_t x = 0; x < w; ++x) {
      // In-place conversion relies on `pixel` taking its three sources by value. With reference
      // parameters, writing the first output could change a source that is still needed.
      pixel(a[x], b[x], c[x], p[x], q[x], r[x]);
    }
  }
  return true;
}

// One colour channel from a hue on a circle of 255 units. m1 and m2 are the low and high levels
// times 255; the channel ramps up over the first sixth, stays high to the half, ramps down to two
// thirds and then stays low.
void HlsChannel(int32_t h, int32_t m1, int32_t m2, uint8_t& out)
{
  // Callers pass hue plus or minus 85, so -85 to 340 can arrive and one correction is enough. A
  // hue of 255 becomes 0, the same point on the circle.
  if (h < 0) {
    h += 255;
  } else if (h > 254) {
    h -= 255;
  }
  // Six times the hue makes the sixths whole numbers: the limits 255, 765 and 1020 are 1/6, 1/2
  // and 2/3 of 1530.
  const int32_t h6 = 6 * h;
  int32_t v;
  if (h6 < 255) {
    // Levels and ramp position each carry a factor of 255, which the division by 65025 = 255 * 255
    // removes together.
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

template <class T>
bool Twist(const T* const* src, T* const* dst, const int32_t* matrix, int32_t shift, int32_t w,
           int32_t h, int32_t ss, int32_t ds)
{
  if (matrix == nullptr) {
    return false;
  }
  // Keeps the count within 0 to 31, where the shift is defined.
  const uint32_t s = static_cast<uint32_t>(shift) & 31u;
  // 32-bit sums as designed; unsigned arithmetic makes an overflow wrap instead of being
  // undefined, and the shift of the signed result is arithmetic.
  auto row = [&](int32_t i, uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t sum = static_cast<uint32_t>(matrix[3 * i]) * a +
                         static_cast<uint32_t>(matrix[3 * i + 1]) * b +
                         static_cast<uint32_t>(matrix[3 * i + 2]) * c;
    // The shift sets the scale of the matrix: with shift 8 a coefficient of 256 means 1. No
    // rounding term is added, so fractions go down, and then the result saturates to the sample
    // type.
    return kernels::Saturate<T>(kernels::Wrap32(sum) >> s);
  };
  return ForEachPixel(src, dst, w, h, ss, ds, [&](T a, T b, T c, T& p, T& q, T& r) {
    const T p0 = row(0, a, b, c);
    const T q0 = row(1, a, b, c);
    const T r0 = row(2, a, b, c);
    p = p0;
    q = q0;
    r = r0;
  });
}

} // namespace

namespace velor::imaging {

// Builds both table sets ahead of the first conversion. Calling it is optional and repeating it is
// harmless, since the converters go through the same once-only builders.
void BuildColourConversionTables()
{
  Forward();
  Inverse();
}

} // namespace velor::imaging

bool BufferToolsGeneric::RgbToYuv(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  if (!PlanesValid(src) || dst == nullptr || dst[0] == nullptr || dst[1] == nullptr ||
      dst[2] == nullptr) {
    return false;
  }
  const ForwardTables& t = Forward();
  return ForEachPixel(src, dst, w, h, ss, ds,
                      [&t](uint8_t r, uint8_t g, uint8_t b, uint8_t& y, uint8_t& u, uint8_t& v) {
                        const int32_t ys = t.yr[r] + t.yg[g] + t.yb[b];
                        const int32_t us = t.ur[r] + t.ug[g] + t.ub[b];
                        const int32_t vs = t.vr[r] + t.vg[g] + t.vb[b];
                        // The shift drops the fraction downward, and the bias of 128 is added to
                        // the chroma afterwards. Pure red (255, 0, 0) gives Y 76.2, stored as 76;
                        // U -37.5, which becomes -38 + 128 = 90; and V 156 + 128 = 284, clamped to
                        // 255.
                        y = Clamp8(ys >> kFractionBits);
                        u = Clamp8((us >> kFractionBits) + 128);
                        v = Clamp8((vs >> kFractionBits) + 128);
                      });
}

bool BufferToolsGeneric::YuvToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  if (!PlanesValid(src) || dst == nullptr || dst[0] == nullptr || dst[1] == nullptr ||
      dst[2] == nullptr) {
    return false;
  }
  const InverseTables& t = Inverse();
  return ForEachPixel(src, dst, w, h, ss, ds,
                      [&t](uint8_t y, uint8_t u, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b) {
                        // The chroma part is brought back to whole units before Y is added. For Y
                        // 100, U 128, V 138 red is 100 + 11 = 111, green 100 - 6 = 94 (from -5.81)
                        // and blue 100.
                        const int32_t ry = y + ((t.ur[u] + t.vr[v]) >> kFractionBits);
                        const int32_t gy = y + ((t.ug[u] + t.vg[v]) >> kFractionBits);
                        const int32_t by = y + ((t.ub[u] + t.vb[v]) >> kFractionBits);
                        r = Clamp8(ry);
                        g = Clamp8(gy);
                        b = Clamp8(by);
                      });
}

bool BufferToolsGeneric::RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  if (!PlanesValid(src) || dst == nullptr) {
    return false;
  }
  // With a single destination plane this does not go through ForEachPixel, so the strides must be
  // tested here.
  if (!kernels::StrideFits<uint8_t>(w, h, ss) || !kernels::StrideFits<uint8_t>(w, h, ds)) {
    return false;
  }
  RGB2YConversionBaseTemplate<uint8_t> conversion;
  conversion.Begin();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* r = RowAt(src[0], ss, y);
    const uint8_t* g = RowAt(src[1], ss, y);
    const uint8_t* b = RowAt(src[2], ss, y);
    uint8_t* out = RowAt(dst, ds, y);
    int32_t x = 0;
    // Blocks of eight, then single samples: a width of 21 takes two blocks and five singles, and
    // nothing past the row is touched.
    for (; x + 8 <= w; x += 8) {
      conversion.Convert8(r + x, g + x, b + x, out + x);
    }
    for (; x < w; ++x) {
      out[x] = RGB2YConversionBaseTemplate<uint8_t>::Convert1(r[x], g[x], b[x]);
    }
  }
  conversion.End();
  return true;
}

bool BufferToolsGeneric::RgbToHls(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ForEachPixel(
      src, dst, w, h, ss, ds,
      [](int32_t r, int32_t g, int32_t b, uint8_t& hue, uint8_t& light, uint8_t& sat) {
        const int32_t mn = std::min({r, g, b});
        const int32_t mx = std::max({r, g, b});
        light = static_cast<uint8_t>((mn + mx) >> 1);
        // Grey has no hue, and leaving here also avoids dividing by zero: d would be 0, and s
        // would be 0 for black and for white.
        if (mn == mx) {
          hue = 0;
          sat = 0;
          return;
        }
        const int32_t d = mx - mn;
        int32_t s = mn + mx;
        if (s > 255) {
          // For light colours the possible spread shrinks toward white. In either half d is at
          // most s, so the saturation stays within 255.
          s = 510 - s;
        }
        sat = Clamp8(d * 255 / s);
        int32_t hv;
        if (mx == r) {
          // 6 * d stands for a sixth of the circle, so 1530 * d adds a full turn of 255 when g < b
          // would make the hue negative. For (255, 0, 128) this is (-32640 + 390150) / 1530 = 233.
          hv = ((g - b) * 255 + (g < b ? 1530 * d : 0)) / (6 * d);
        } else if (mx == g) {
          // Green is centred a third of the way round, 510 * d / (6 * d) = 85, and blue below at
          // 170.
          hv = ((b - r) * 255 + 510 * d) / (6 * d);
        } else {
          hv = ((r - g) * 255 + 1020 * d) / (6 * d);
        }
        hue = Clamp8(hv);
      });
}

bool BufferToolsGeneric::HlsToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return ForEachPixel(
      src, dst, w, h, ss, ds,
      [](int32_t hue, int32_t light, int32_t sat, uint8_t& r, uint8_t& g, uint8_t& b) {
        if (sat == 0) {
          r = g = b = static_cast<uint8_t>(light);
          return;
        }
        // 255 times the usual m1 and m2.
        const int32_t m2 = light < 128 ? light * (255 + sat) : sat * 255 + (255 - sat) * light;
        // The two levels lie evenly around the lightness, so they add up to 2 * 255 * light.
        const int32_t m1 = 510 * light - m2;
        // Red and blue read the same curve a third of the circle ahead and behind. Hue 0, light
        // 128, sat 255 gives m2 = 65025 and m1 = 255, hence (255, 1, 1), which RgbToHls turns back
        // into the same three values.
        HlsChannel(hue + 85, m1, m2, r);
        HlsChannel(hue, m1, m2, g);
        HlsChannel(hue - 85, m1, m2, b);
      });
}

bool BufferToolsGeneric::ColorTwist8u(const uint8_t* const* src, uint8_t* const* dst,
                                      const int32_t* matrix, int32_t shift, const int32_t& w,
                                      const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  return Twist(src, dst, matrix, shift, w, h, ss, ds);
}

bool BufferToolsGeneric::ColorTwist16u(const uint16_t* const* src, uint16_t* const* dst,
                                       const int32_t* matrix, int32_t shift, const int32_t& w,
                                       const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // The 32-bit row sums cannot wrap for 16-bit samples while the magnitudes of a row's
  // coefficients total at most 32768, as 32768 * 65535 is still below 2^31.
  return Twist(src, dst, matrix, shift, w, h, ss, ds);
}
