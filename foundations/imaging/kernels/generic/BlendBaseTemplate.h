#pragma once

#include <cstdint>

// Blend of two operands under an 8-bit weight, per sample:
//   d = y + (((x - y) * k + 128) >> 8)   (arithmetic shift)
// The result lies between y and x, so it never needs clamping. A vector form overrides the
// block operations and must give the same samples.
template <class T, class W>
class BlendBaseTemplate
{
public:
  virtual ~BlendBaseTemplate() = default;

  virtual void Begin() {}
  virtual void End() {}
  virtual void Blend8(const T* x, const T* y, const W* k, T* d) { BlendRun(x, y, k, d, 8); }
  virtual void Blend4(const T* x, const T* y, const W* k, T* d) { BlendRun(x, y, k, d, 4); }
  virtual void Blend2(const T* x, const T* y, const W* k, T* d) { BlendRun(x, y, k, d, 2); }

  static T BlendSample(T x, T y, W k)
  {
    const int32_t xi = x;
    const int32_t yi = y;
    const int32_t ki = k;
    return static_cast<T>(yi + (((xi - yi) * ki + 128) >> 8));
  }

protected:
  // Every operand sample is read before the destination sample of the same index is written,
  // so the destination may be one of the operands.
  static void BlendRun(const T* x, const T* y, const W* k, T* d, int32_t count)
  {
    for (int32_t i = 0; i < count; ++i) {
      d[i] = BlendSample(x[i], y[i], k[i]);
    }
  }
};
