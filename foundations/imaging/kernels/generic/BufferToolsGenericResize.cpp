// Resampling of one plane in fixed point: bicubic (13 fraction bits), bilinear (14) and nearest
// neighbour (16), every output limited to the caller's [low, high].

#include <algorithm>
#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/generic/GenericKernelSupport.h"

using namespace velor::imaging;

namespace {

using kernels::RowAt;

// Resizes an 8-bit or 16-bit plane by stepping through the source in fixed-point positions, whose
// high bits pick a sample and whose low bits give the fraction. Resize checks the arguments, then
// runs one of three loops. The cubic loop limits each output to the caller's bounds as it writes.
// The linear and nearest loops write unlimited values first, and ClampPlane then limits the
// finished plane through the BufferTools instance. Source and destination must be different
// buffers.
enum Interpolation : int32_t
{
  kCubic = 0,
  kLinear = 1,
  kNearest = 2,
};

// Sixteen weights of the cubic convolution (parameter -0.5) at fractions fx, fy, in units of
// 1/8192, as products of one-dimensional weights expanded and truncated in integer arithmetic.
struct CubicWeights
{
  // Indexed row first: w[r][c] belongs to the source sample at row y0 - 1 + r and column x0 - 1 +
  // c, so w[1][1] weighs the sample at the whole-number position.
  int32_t w[4][4];
};

// Expects fractions from 0 to 8191. At fx = fy = 0 only w[1][1] is non-zero, at 8192, and the
// source sample passes through. At fx = 4096, fy = 0, row 1 is -512, 4608, 4608, -512, which adds
// up to 8192, and the other rows are zero.
CubicWeights MakeCubicWeights(int32_t fx, int32_t fy)
{
  const int32_t x1 = fx;
  const int32_t x2 = (fx * fx) >> 13;
  const int32_t x3 = (fx * x2) >> 13;
  const int32_t y1 = fy;
  const int32_t y2 = (fy * fy) >> 13;
  const int32_t y3 = (fy * y2) >> 13;
  // From here to w, each letter is a power of fx times a power of fy, brought back to 13 fraction
  // bits.
  const int32_t g = (x3 * y3) / 8192;
  const int32_t h = (x1 * y2) >> 13;
  const int32_t l = (x2 * y1) >> 13;
  const int32_t m = (x2 * y3) >> 13;
  const int32_t o = (x3 * y2) >> 13;
  const int32_t r = (x2 * y2) >> 13;
  const int32_t u = (x3 * y1) >> 13;
  const int32_t v = (x1 * y3) >> 13;
  const int32_t w = (x1 * y1) >> 13;
  const int32_t A = 2 * o - g - u;
  const int32_t B = 3 * g;
  CubicWeights k;
  // The sixteen sums are built at four times the final scale, which keeps the halves of the cubic
  // formula whole. Their truncated terms cancel across the table, so together they add up to
  // exactly 32768; changing one entry alone breaks that balance.
  k.w[0][0] = g + 2 * (2 * r - o - m - l - h) + u + v + w;
  k.w[0][1] = 3 * A + 2 * (2 * y2 - y1 - y3) + 5 * (m + l - 2 * r);
  k.w[0][2] = 3 * (g + u - 2 * o) + 2 * (h + 2 * (2 * r - m - l)) - v - w;
  k.w[0][3] = A + m + l - 2 * r;
  k.w[1][0] = 3 * (2 * m - g - v) + 2 * (2 * x2 - x1 - x3) + 5 * (o + h - 2 * r);
  k.w[1][1] = 25 * r + 6 * y3 + 6 * x3 + 9 * g - 10 * (x2 + y2) - 15 * (o + m) + 32768;
  k.w[1][2] = 3 * (4 * m + v - 2 * x3 - B) + 5 * (3 * o - 4 * r - h) + 8 * x2 + 2 * x1;
  k.w[1][3] = 5 * r + B + 2 * (x3 - x2) - 5 * o - 3 * m;
  k.w[2][0] = 3 * (g + v - 2 * m) + 2 * (l + 2 * (2 * r - o - h)) - u - w;
  k.w[2][1] = 3 * (4 * o + u - 2 * y3 - B) + 5 * (3 * m - 4 * r - l) + 8 * y2 + 2 * y1;
  k.w[2][2] = 3 * (B - u - v) + w + 4 * (4 * r + l + h - 3 * o - 3 * m);
  k.w[2][3] = 3 * m + 4 * (o - r) + u - 3 * g - l;
  k.w[3][0] = 2 * m + o + h - 2 * r - g - v;
  k.w[3][1] = 5 * r + 2 * (y3 - y2) + B - 5 * m - 3 * o;
  k.w[3][2] = 3 * o + 4 * (m - r) + v - 3 * g - h;
  k.w[3][3] = g + r - o - m;
  for (auto& row : k.w) {
    for (int32_t& weight : row) {
      // Returns to units of 1/8192. The shift rounds down, negative weights included, so the
      // sixteen weights together can fall short of 8192 by up to 12.
      weight >>= 2;
    }
  }
  return k;
}

// The cubic step: (n x 8192) / d - (n x 8192) / d^2, both truncating.
int64_t CubicStep(int32_t sourceSize, int32_t destSize)
{
  // Widened to 64 bits before multiplying. From 100 to 200 samples the step is 4096 - 20 = 4076,
  // and the last position, 199 x 4076, falls in source sample 99. A destination of 1 gives step 0.
  const int64_t scaled = static_cast<int64_t>(sourceSize) * 8192;
  const int64_t d = destSize;
  return scaled / d - scaled / (d * d);
}

template <class T>
void ResizeCubic(const T* src, T* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t ss,
                 int32_t ds, int32_t low, int32_t high)
{
  const int64_t stepX = CubicStep(sw, dw);
  const int64_t stepY = CubicStep(sh, dh);
  // The bounds are scaled like the weighted sum, so they can be compared before rounding; 65535 x
  // 8192 still fits 32 bits.
  const int32_t lowLimit = low * 8192;
  const int32_t highLimit = high * 8192;
  int64_t y = 0;
  for (int32_t i = 0; i < dh; ++i, y += stepY) {
    // Position 12288 splits into row 1 and fraction 4096, half way to row 2.
    const int32_t y0 = static_cast<int32_t>(y >> 13);
    const int32_t fy = static_cast<int32_t>(y & 8191);
    const T* rows[4];
    for (int32_t k = 0; k < 4; ++k) {
      // Neighbours outside the plane repeat the edge: at y0 = 0 the four rows are 0, 0, 1, 2 in a
      // source of three rows or more.
      rows[k] = RowAt(src, ss, std::clamp(y0 - 1 + k, 0, sh - 1));
    }
    T* out = RowAt(dst, ds, i);
    int64_t x = 0;
    for (int32_t j = 0; j < dw; ++j, x += stepX) {
      const int32_t x0 = static_cast<int32_t>(x >> 13);
      const int32_t fx = static_cast<int32_t>(x & 8191);
      int32_t cols[4];
      for (int32_t k = 0; k < 4; ++k) {
        cols[k] = std::clamp(x0 - 1 + k, 0, sw - 1);
      }
      const CubicWeights k = MakeCubicWeights(fx, fy);
      // 32 bits suffice for 16-bit samples, as the weights' magnitudes add up to about 12800 at
      // most.
      int32_t sum = 0;
      for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
          sum += k.w[r][c] * static_cast<int32_t>(rows[r][cols[c]]);
        }
      }
      // Negative weights can push the sum below or above the range of the samples, so it is
      // limited before the cast to T. Adding 4096 rounds to nearest, and a sum under highLimit
      // cannot round past high.
      if (sum <= lowLimit) {
        out[j] = static_cast<T>(low);
      } else if (sum < highLimit) {
        out[j] = static_cast<T>((sum + 4096) >> 13);
      } else {
        out[j] = static_cast<T>(high);
      }
    }
  }
}

// Step between output samples so that the first and last outputs fall on the first and last
// source samples; a single output uses step 0.
uint32_t EdgeToEdgeStep(int32_t sourceSize, int32_t destSize, uint32_t one)
{
  // Also avoids a division by zero below.
  if (destSize == 1) {
    return 0;
  }
  // From 5 to 9 samples with `one` = 16384, the step is 4 x 16384 / 8 = 8192, half a sample. The
  // division rounds down, so accumulated positions do not pass the last source sample and need no
  // clamp.
  return (static_cast<uint32_t>(sourceSize - 1) * one) / static_cast<uint32_t>(destSize - 1);
}

// Blends along the two neighbouring rows first, then between the two results. It ignores the
// caller's bounds, which Resize applies afterwards.
template <class T>
void ResizeLinear(const T* src, T* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t ss,
                  int32_t ds)
{
  const uint32_t stepX = EdgeToEdgeStep(sw, dw, 16384);
  const uint32_t stepY = EdgeToEdgeStep(sh, dh, 16384);
  uint32_t y = 0;
  for (int32_t i = 0; i < dh; ++i, y += stepY) {
    const int32_t y0 = static_cast<int32_t>(y >> 14);
    const int32_t fy = static_cast<int32_t>(y & 16383);
    const T* p = RowAt(src, ss, y0);
    // A one-row source has no row below; interpolating with the row itself leaves it unchanged.
    const T* q = RowAt(src, ss, std::min(y0 + 1, sh - 1));
    T* out = RowAt(dst, ds, i);
    const bool lastRow = i == dh - 1;
    uint32_t x = 0;
    for (int32_t j = 0; j < dw; ++j, x += stepX) {
      const int32_t x0 = static_cast<int32_t>(x >> 14);
      // The last row and the last column take the source sample at their position.
      if (lastRow || j == dw - 1) {
        out[j] = p[x0];
        continue;
      }
      const int32_t fx = static_cast<int32_t>(x & 16383);
      // Keeps the right neighbour inside a source that is one column wide.
      const int32_t x1 = std::min(x0 + 1, sw - 1);
      // The 8192 rounds to nearest. Samples 10 and 20 at fx = 4096 give 212992 >> 14 = 13, from an
      // exact 12.5.
      const int32_t top = ((p[x1] - p[x0]) * fx + p[x0] * 16384 + 8192) >> 14;
      const int32_t bottom = ((q[x1] - q[x0]) * fx + q[x0] * 16384 + 8192) >> 14;
      out[j] = static_cast<T>(((bottom - top) * fy + top * 16384 + 8192) >> 14);
    }
  }
}

// Starting half a unit in, at 32768, turns the truncating shift into rounding. From 3 to 5 samples
// the step is 32768 and the outputs take source samples 0, 1, 1, 2, 2.
template <class T>
void ResizeNearest(const T* src, T* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t ss,
                   int32_t ds)
{
  const uint32_t stepX = EdgeToEdgeStep(sw, dw, 65536);
  const uint32_t stepY = EdgeToEdgeStep(sh, dh, 65536);
  uint32_t y = 32768;
  for (int32_t i = 0; i < dh; ++i, y += stepY) {
    const T* p = RowAt(src, ss, static_cast<int32_t>(y >> 16));
    T* out = RowAt(dst, ds, i);
    uint32_t x = 32768;
    for (int32_t j = 0; j < dw; ++j, x += stepX) {
      out[j] = p[x >> 16];
    }
  }
}

// Overloaded on the sample type so that the Resize template can call it without choosing a suffix.
bool ClampPlane(BufferTools& tools, uint8_t* d, int32_t w, int32_t h, int32_t low, int32_t high,
                int32_t ds)
{
  return tools.ThresholdInPlace8u(d, w, h, low, high, low, high, ds);
}
bool ClampPlane(BufferTools& tools, uint16_t* d, int32_t w, int32_t h, int32_t low, int32_t high,
                int32_t ds)
{
  return tools.ThresholdInPlace16u(d, w, h, low, high, low, high, ds);
}

template <class T>
bool Resize(BufferTools& tools, const T* src, T* dst, int32_t sw, int32_t sh, int32_t dw,
            int32_t dh, int32_t mode, int32_t ss, int32_t ds, T low, T high)
{
  // In-place work is refused because later outputs still read source samples that earlier ones
  // would have replaced.
  if (src == nullptr || dst == nullptr || src == dst) {
    return false;
  }
  // Unknown modes end here, so the switch's default can stand for nearest.
  if (mode != kCubic && mode != kLinear && mode != kNearest) {
    return false;
  }
  // Empty planes have nothing to sample and would divide by zero in the steps.
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1) {
    return false;
  }
  if (!kernels::StrideFits<T>(sw, sh, ss) || !kernels::StrideFits<T>(dw, dh, ds)) {
    return false;
  }
  switch (mode) {
  case kCubic:
    ResizeCubic(src, dst, sw, sh, dw, dh, ss, ds, low, high);
    return true;
  // The size limit keeps (size - 1) x 16384 within the unsigned 32-bit step calculation.
  case kLinear:
    // The clamp refuses bounds out of order; refuse them before writing instead of after.
    if (sw >= 0x40000 || sh >= 0x40000 || high < low) {
      return false;
    }
    ResizeLinear(src, dst, sw, sh, dw, dh, ss, ds);
    // The clamp's result is the call's result, so a failure here comes after dst has been written.
    return ClampPlane(tools, dst, dw, dh, low, high, ds);
  default:
    // With 16 fraction bits the limit is lower: at size 65535 the last position plus its half-unit
    // start still fits 32 unsigned bits.
    if (sw >= 0x10000 || sh >= 0x10000 || high < low) {
      return false;
    }
    ResizeNearest(src, dst, sw, sh, dw, dh, ss, ds);
    return ClampPlane(tools, dst, dw, dh, low, high, ds);
  }
}

} // namespace

bool BufferToolsGeneric::Resize8u(const uint8_t* src, uint8_t* dst, const int32_t& sw,
                                  const int32_t& sh, const int32_t& dw, const int32_t& dh,
                                  const int32_t& interpolation, const int32_t& ss,
                                  const int32_t& ds, const uint8_t& low, const uint8_t& high)
{
  return Resize(*this, src, dst, sw, sh, dw, dh, interpolation, ss, ds, low, high);
}

bool BufferToolsGeneric::Resize16u(const uint16_t* src, uint16_t* dst, const int32_t& sw,
                                   const int32_t& sh, const int32_t& dw, const int32_t& dh,
                                   const int32_t& interpolation, const int32_t& ss,
                                   const int32_t& ds, const uint16_t& low, const uint16_t& high)
{
  return Resize(*this, src, dst, sw, sh, dw, dh, interpolation, ss, ds, low, high);
}
