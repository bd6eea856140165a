#pragma once

#include <cstdint>
#include <vector>

class BufferTools;
class VXBuffer2D;

namespace velor::processing {

// Logarithmic normalisation of one channel: v = trunc(ln(M - x) x 1024) (0 at M), then
// trunc(M - (M (v - min) / (max - min) + 0.5)); bright samples end near M, dark ones near 0.
// Samples above M count as M; a plane of equal log values takes M - 1, as the lowest log values
// do otherwise.
bool LogNormalise(BufferTools* tools, uint32_t channel, VXBuffer2D* destination,
                  const VXBuffer2D* source);

// The same normalisation of a 16-bit channel as a table: entry s is the result of a sample s,
// for s from 0 to M (larger samples take entry M). bounded when every entry from the channel's
// least sample to its largest is at most M. false for other containers.
bool LogNormaliseTable(uint32_t channel, const VXBuffer2D* source, std::vector<uint16_t>& table,
                       bool& bounded);

} // namespace velor::processing
