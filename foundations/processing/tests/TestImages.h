/*
 * Gives the tests zeroed images and access to single samples by plane, column and row. Get and Set
 * pick the sample type from the container width, so callers handle every depth as 32-bit values,
 * and FillWith writes whole buffers through Set.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "testing/TempSystemRoot.h"

namespace testimages {

inline BufferTools* Tools()
{
  const bool buildTables = false;
  return velor::imaging::GetBufferToolsInstance(velor::imaging::BUFFERTOOLS_ANY, buildTables);
}

// Returns null when the allocation fails. Otherwise samples a test never writes read as 0.
inline std::unique_ptr<VXImage> Make(int32_t width, int32_t height, uint32_t channels,
                                     uint32_t bits)
{
  auto image = std::make_unique<VXImage>();
  if (!image->Allocate(width, height, channels, bits, 0)) {
    return nullptr;
  }
  image->Zero();
  return image;
}

inline uint32_t Get(const VXBuffer2D& b, uint32_t plane, int32_t x, int32_t y)
{
  // The row offset is computed in pointer width, so tall images do not overflow 32 bits.
  // Coordinates must lie inside the plane.
  const uint8_t* row = b.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * b.GetStride();
  switch (b.GetContainerBits()) {
  case 8:
    return row[x];
  case 16:
    return reinterpret_cast<const uint16_t*>(row)[x];
  default:
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
}

// Cuts the value to the container, not to the bit depth: 300 becomes 44 in 8 bits, while a 12-bit
// image in 16-bit containers can hold more than 4095.
inline void Set(VXBuffer2D& b, uint32_t plane, int32_t x, int32_t y, uint32_t value)
{
  uint8_t* row = b.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * b.GetStride();
  switch (b.GetContainerBits()) {
  case 8:
    row[x] = static_cast<uint8_t>(value);
    break;
  case 16:
    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
    break;
  default:
    reinterpret_cast<uint32_t*>(row)[x] = value;
    break;
  }
}

// Every sample of every plane from a function of (plane, x, y).
inline void FillWith(VXBuffer2D& b, const std::function<uint32_t(uint32_t, int32_t, int32_t)>& f)
{
  for (uint32_t p = 0; p < b.GetChannels(); ++p) {
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
      for (int32_t x = 0; x < b.GetWidth(); ++x) {
        Set(b, p, x, y, f(p, x, y));
      }
    }
  }
}

// A fresh folder under the system's temporary folder, removed with everything in it.
// A fresh folder per test, also the system root.
using TempDir = velor::testing::TempSystemRoot;

} // namespace testimages
