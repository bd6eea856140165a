#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;

namespace velor::processing {

// Logarithmic normalisation of one channel: v = trunc(ln(M - x) x 1024) (0 at M), then
// trunc(M - (M (v - min) / (max - min) + 0.5)); bright samples end near M, dark ones near 0.
// Samples above M count as M; a plane of equal log values takes M - 1, as the lowest log values
// do otherwise.
bool LogNormalise(BufferTools* tools, uint32_t channel, VXBuffer2D* destination,
                  const VXBuffer2D* source);

} // namespace velor::processing
