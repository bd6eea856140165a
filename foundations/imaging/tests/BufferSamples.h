#pragma once

// Reading and writing single samples of 8- and 16-bit planar buffers in tests.

#include <cstdint>
#include <cstring>

#include "foundations/imaging/VXBuffer2D.h"

inline uint32_t GetSample(const VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y)
{
  const uint8_t* row = buffer.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * buffer.GetStride();
  if (buffer.GetContainerBits() == 8) {
    return row[x];
  }
  uint16_t sample = 0;
  std::memcpy(&sample, row + 2 * static_cast<ptrdiff_t>(x), 2);
  return sample;
}

// The value is cut to the container.
inline void SetSample(VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y, uint32_t value)
{
  uint8_t* row = buffer.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * buffer.GetStride();
  if (buffer.GetContainerBits() == 8) {
    row[x] = static_cast<uint8_t>(value);
    return;
  }
  const auto sample = static_cast<uint16_t>(value);
  std::memcpy(row + 2 * static_cast<ptrdiff_t>(x), &sample, 2);
}
