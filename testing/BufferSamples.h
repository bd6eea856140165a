#pragma once

// Reading and writing single samples of planar buffers of 8-, 16- or 32-bit containers.

#include <cstdint>

class VXBuffer2D;

namespace velor::testing {

uint32_t GetSample(const VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y);
// The value is cut to the container.
void SetSample(VXBuffer2D& buffer, uint32_t plane, int32_t x, int32_t y, uint32_t value);

} // namespace velor::testing
