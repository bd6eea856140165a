/*
 * Reads and writes single samples: both functions get the address from SampleAddress and copy as
 * many bytes as the container holds, so the caller must keep plane, x and y inside the buffer.
 */
#include "testing/BufferSamples.h"

#include <cstddef>
#include <cstring>

#include "foundations/imaging/VXBuffer2D.h"

namespace velor::testing {

namespace {

uint8_t* SampleAddress(const VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y)
{
  const ptrdiff_t bytes = buffer.GetContainerBits() / 8;
  // The stride counts bytes, not samples: with 16-bit containers and a stride of 64, sample (3, 2)
  // lies 2 * 64 + 2 * 3 = 134 bytes into the plane.
  return buffer.GetPlanePtr(plane) + static_cast<ptrdiff_t>(y) * buffer.GetStride() + bytes * x;
}

} // namespace

uint32_t GetSample(const VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y)
{
  const uint8_t* at = SampleAddress(buffer, plane, x, y);
  switch (buffer.GetContainerBits()) {
  case 8:
    return *at;
  case 16: {
    uint16_t sample = 0;
    std::memcpy(&sample, at, sizeof sample);
    return sample;
  }
  default: {
    uint32_t sample = 0;
    std::memcpy(&sample, at, sizeof sample);
    return sample;
  }
  }
}

void SetSample(VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y, uint32_t value)
{
  uint8_t* at = SampleAddress(buffer, plane, x, y);
  switch (buffer.GetContainerBits()) {
  case 8:
    *at = static_cast<uint8_t>(value);
    break;
  case 16: {
    const auto sample = static_cast<uint16_t>(value);
    std::memcpy(at, &sample, sizeof sample);
    break;
  }
  default:
    std::memcpy(at, &value, sizeof value);
    break;
  }
}

} // namespace velor::testing
