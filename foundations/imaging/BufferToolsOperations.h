#pragma once

// The pixel kernels of BufferTools, in the order every implementation declares them:
// X(result, name, (parameters)) once per operation. Planes are given by the address of their
// first sample; widths and heights are in samples, strides in bytes. Sizes, strides and most
// scalars are passed by const reference; the scalars passed by value are the threshold bounds
// and replacement values, the histogram bins, the look-up entries, the multiplication constants
// and shifts, and the colour-twist shift.

#include <cstdint>

// clang-format off
#define VX_BUFFER_TOOLS_OPERATIONS(X) \
  /* square-window neighbourhood filters */ \
  X(bool, FilterBox8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterBox16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMin8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMin16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMax8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMax16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMedian8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterMedian16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterRange8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  X(bool, FilterRange16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& n, const int32_t& ss, const int32_t& ds)) \
  /* convolution; the kernel is kw x kh coefficients, row-major */ \
  X(bool, Convolve8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t* kernel, const int32_t& kw, const int32_t& kh, const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convolve16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t* kernel, const int32_t& kw, const int32_t& kh, const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convolve8s, (const int8_t* src, int8_t* dst, const int32_t& w, const int32_t& h, const int32_t* kernel, const int32_t& kw, const int32_t& kh, const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convolve16s, (const int16_t* src, int16_t* dst, const int32_t& w, const int32_t& h, const int32_t* kernel, const int32_t& kw, const int32_t& kh, const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convolve32f, (const float* src, float* dst, const int32_t& w, const int32_t& h, const float* kernel, const int32_t& kw, const int32_t& kh, const int32_t& ax, const int32_t& ay, const int32_t& ss, const int32_t& ds)) \
  /* colour conversion; colour planes are arrays of three plane addresses (R, G, B / Y, U, V / H, L, S) */ \
  X(bool, RgbToYuv, (const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, YuvToRgb, (const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, RgbToGrey, (const uint8_t* const* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, RgbToHls, (const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, HlsToRgb, (const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  /* statistics */ \
  X(int32_t, CountInRange8u, (const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& low, const int32_t& high, const int32_t& stride)) \
  X(int32_t, CountInRange16u, (const uint16_t* src, const int32_t& w, const int32_t& h, const int32_t& low, const int32_t& high, const int32_t& stride)) \
  X(float, PercentInRange8u, (const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& low, const int32_t& high, const int32_t& stride)) \
  X(float, PercentInRange16u, (const uint16_t* src, const int32_t& w, const int32_t& h, const int32_t& low, const int32_t& high, const int32_t& stride)) \
  X(float, Mean8u, (const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& stride)) \
  X(float, Mean16u, (const uint16_t* src, const int32_t& w, const int32_t& h, const int32_t& stride)) \
  X(bool, MeanStdDev8u, (const uint8_t* src, const int32_t& w, const int32_t& h, float& mean, float& stdDev, const int32_t& stride)) \
  X(bool, MeanStdDev16u, (const uint16_t* src, const int32_t& w, const int32_t& h, float& mean, float& stdDev, const int32_t& stride)) \
  X(bool, Min8u, (const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out, const int32_t& stride)) \
  X(bool, Min16u, (const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out, const int32_t& stride)) \
  X(bool, Min32f, (const float* src, const int32_t& w, const int32_t& h, float& out, const int32_t& stride)) \
  X(bool, Max8u, (const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out, const int32_t& stride)) \
  X(bool, Max16u, (const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out, const int32_t& stride)) \
  X(bool, Max32f, (const float* src, const int32_t& w, const int32_t& h, float& out, const int32_t& stride)) \
  X(bool, MinMax8u, (const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& min, uint8_t& max, const int32_t& stride)) \
  X(bool, MinMax16u, (const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& min, uint16_t& max, const int32_t& stride)) \
  X(bool, MinMax32f, (const float* src, const int32_t& w, const int32_t& h, float& min, float& max, const int32_t& stride)) \
  /* histogram: bins by value */ \
  X(bool, Histogram8u, (const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& stride, int32_t* hist, int32_t bins)) \
  X(bool, Histogram16u, (const uint16_t* src, const int32_t& w, const int32_t& h, const int32_t& stride, int32_t* hist, int32_t bins)) \
  /* blends: dst = b + (((a - b) * weight + 128) >> 8), weights 8-bit */ \
  X(bool, BlendPlanesConstWeight8u, (const uint8_t* a, const uint8_t* b, const uint8_t& weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, BlendPlaneOverConst8u, (const uint8_t* a, const uint8_t& b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& ws, const int32_t& ds)) \
  X(bool, BlendConstOverPlane8u, (const uint8_t& a, const uint8_t* b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& bs, const int32_t& ws, const int32_t& ds)) \
  X(bool, BlendPlanes8u, (const uint8_t* a, const uint8_t* b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ws, const int32_t& ds)) \
  X(bool, BlendPlanesConstWeight16u, (const uint16_t* a, const uint16_t* b, const uint8_t& weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, BlendPlaneOverConst16u, (const uint16_t* a, const uint16_t& b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& ws, const int32_t& ds)) \
  X(bool, BlendConstOverPlane16u, (const uint16_t& a, const uint16_t* b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& bs, const int32_t& ws, const int32_t& ds)) \
  X(bool, BlendPlanes16u, (const uint16_t* a, const uint16_t* b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ws, const int32_t& ds)) \
  /* fill, copy and border frames */ \
  X(bool, Set8u, (uint8_t* dst, const int32_t& w, const int32_t& h, const uint8_t& value, const int32_t& stride)) \
  X(bool, Set16u, (uint16_t* dst, const int32_t& w, const int32_t& h, const uint16_t& value, const int32_t& stride)) \
  X(bool, Copy8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Copy16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, CopyBorder8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const int32_t& ss, const int32_t& ds)) \
  X(bool, CopyBorder16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const int32_t& ss, const int32_t& ds)) \
  X(bool, SetBorder8u, (uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const uint8_t& value, const int32_t& stride)) \
  X(bool, SetBorder16u, (uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const uint16_t& value, const int32_t& stride)) \
  X(bool, MirrorBorder8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const uint8_t& mirror, const int32_t& ss, const int32_t& ds)) \
  X(bool, MirrorBorder16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom, const uint8_t& mirror, const int32_t& ss, const int32_t& ds)) \
  /* resize: interpolation 0 cubic, 1 linear, 2 nearest; output clamped to [low, high] */ \
  X(bool, Resize8u, (const uint8_t* src, uint8_t* dst, const int32_t& sw, const int32_t& sh, const int32_t& dw, const int32_t& dh, const int32_t& interpolation, const int32_t& ss, const int32_t& ds, const uint8_t& low, const uint8_t& high)) \
  X(bool, Resize16u, (const uint16_t* src, uint16_t* dst, const int32_t& sw, const int32_t& sh, const int32_t& dw, const int32_t& dh, const int32_t& interpolation, const int32_t& ss, const int32_t& ds, const uint16_t& low, const uint16_t& high)) \
  /* thresholds: bounds and replacement values by value (low 8 or 16 bits count) */ \
  X(bool, Threshold8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, int32_t low, int32_t high, int32_t lowValue, int32_t highValue, const int32_t& ss, const int32_t& ds)) \
  X(bool, Threshold16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, int32_t low, int32_t high, int32_t lowValue, int32_t highValue, const int32_t& ss, const int32_t& ds)) \
  X(bool, Threshold32f, (const float* src, float* dst, const int32_t& w, const int32_t& h, float low, float high, float lowValue, float highValue, const int32_t& ss, const int32_t& ds)) \
  X(bool, ThresholdInPlace8u, (uint8_t* srcDst, const int32_t& w, const int32_t& h, int32_t low, int32_t high, int32_t lowValue, int32_t highValue, const int32_t& stride)) \
  X(bool, ThresholdInPlace16u, (uint16_t* srcDst, const int32_t& w, const int32_t& h, int32_t low, int32_t high, int32_t lowValue, int32_t highValue, const int32_t& stride)) \
  X(bool, ThresholdInPlace32f, (float* srcDst, const int32_t& w, const int32_t& h, float low, float high, float lowValue, float highValue, const int32_t& stride)) \
  /* 8 x 8 cosine transform; blocks are 64 values, row-major */ \
  X(bool, Dct8x8Fwd16s, (const int16_t* src, int16_t* dst)) \
  X(bool, Dct8x8Fwd8u, (const uint8_t* src, int16_t* dst, const int32_t& ss)) \
  X(bool, Dct8x8Inv16s, (const int16_t* src, int16_t* dst)) \
  X(bool, Dct8x8Inv8u, (const int16_t* src, uint8_t* dst, const int32_t& ds)) \
  /* sample type conversions */ \
  X(bool, Convert8u16u, (const uint8_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert16u8u, (const uint16_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert8u8s, (const uint8_t* src, int8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert8s8u, (const int8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert16u16s, (const uint16_t* src, int16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert16s16u, (const int16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert8u32f, (const uint8_t* src, float* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert16u32f, (const uint16_t* src, float* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert16s32f, (const int16_t* src, float* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert32f8u, (const float* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert32f16u, (const float* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Convert32f16s, (const float* src, int16_t* dst, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  /* two-plane minimum and maximum */ \
  X(bool, Max2Buffers8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Max2Buffers16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Min2Buffers8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Min2Buffers16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, MinMax2Buffers8u, (const uint8_t* a, const uint8_t* b, uint8_t* minDst, uint8_t* maxDst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& minStride, const int32_t& maxStride)) \
  X(bool, MinMax2Buffers16u, (const uint16_t* a, const uint16_t* b, uint16_t* minDst, uint16_t* maxDst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& minStride, const int32_t& maxStride)) \
  /* rotation by quarter turns (0-3) and mirror (axis 0 copy, 1 left-right, 2 top-bottom, 3 both) */ \
  X(bool, Rotate8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& turns, const int32_t& ss, const int32_t& ds)) \
  X(bool, Rotate16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& turns, const int32_t& ss, const int32_t& ds)) \
  X(bool, Mirror8u, (const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& axis, const int32_t& ss, const int32_t& ds)) \
  X(bool, Mirror16u, (const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& axis, const int32_t& ss, const int32_t& ds)) \
  /* arithmetic and logic */ \
  X(bool, Add8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Add16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Add32f, (const float* a, const float* b, float* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, AddConst8u, (const uint8_t* src, uint8_t* dst, const int32_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, AddConst16u, (const uint16_t* src, uint16_t* dst, const int32_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, AddConst8s, (const int8_t* src, int8_t* dst, const int32_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, AddConst16s, (const int16_t* src, int16_t* dst, const int32_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, AddOffset8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& offset, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, AddOffset16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& offset, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, SubOffset8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& offset, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, SubOffset16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& offset, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, AddConst32f, (const float* src, float* dst, const float& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Sub8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Sub16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Sub32f, (const float* a, const float* b, float* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, AbsDiff8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, AbsDiff16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, MulConst8u, (const uint8_t* src, uint8_t* dst, int32_t value, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, MulConst16u, (const uint16_t* src, uint16_t* dst, int32_t value, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Mul8u, (const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Mul16u, (const uint16_t* a, const uint16_t* b, uint16_t* dst, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, Mul16s, (const int16_t* a, const int16_t* b, int16_t* dst, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, MulConst32f, (const float* src, float* dst, const float& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Mul32f, (const float* a, const float* b, float* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds)) \
  X(bool, XorConst8u, (const uint8_t* src, uint8_t* dst, const uint8_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, XorConst16u, (const uint16_t* src, uint16_t* dst, const uint16_t& value, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  /* look-up: entries by value */ \
  X(bool, Lut8u, (const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t entries, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, Lut16u, (const uint16_t* src, uint16_t* dst, const uint16_t* table, int32_t entries, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  /* colour twist: matrix 3 x 3 row-major, shift by value */ \
  X(bool, ColorTwist8u, (const uint8_t* const* src, uint8_t* const* dst, const int32_t* matrix, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds)) \
  X(bool, ColorTwist16u, (const uint16_t* const* src, uint16_t* const* dst, const int32_t* matrix, int32_t shift, const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds))
// clang-format on
