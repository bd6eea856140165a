#pragma once

#include <cstdint>

// Luminance of planar RGB, Y = (76 R + 150 G + 29 B + 128) >> 8, eight pixels per Convert8.
// Vector forms derive from it and must give the same value for every input.
template <class T>
class RGB2YConversionBaseTemplate
{
public:
  virtual ~RGB2YConversionBaseTemplate() = default;

  virtual void Begin() {}
  virtual void End() {}
  virtual void Convert8(const T* r, const T* g, const T* b, T* y)
  {
    for (int32_t i = 0; i < 8; ++i) {
      y[i] = Convert1(r[i], g[i], b[i]);
    }
  }

  // One pixel; also the rest of a row that is not a multiple of eight.
  static T Convert1(T r, T g, T b)
  {
    return static_cast<T>((76u * r + 150u * g + 29u * b + 128u) >> 8);
  }
};
