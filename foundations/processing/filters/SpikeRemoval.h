#pragma once

#include <cstdint>

#include "foundations/processing/filters/VectorWidth.h"

class VXBuffer2D;

namespace velor::processing {

// Removes isolated spikes from one channel of src into dst (same shape, separate memory): every
// sample off the border is clamped to the range of its eight neighbours; when that changed any
// sample, every 3 x 3 square off the border is then clamped to the range of the ring of 16
// samples around it, the squares taken row by row, left to right, over the first pass's result.
// Images too small for the first ring are left untouched in dst. True when both passes ran and
// the second changed a sample.
bool RemoveSpikes(uint32_t channel, const VXBuffer2D* src, VXBuffer2D* dst);

// The same with passes of the given width (which the caller has checked the processor runs).
bool RemoveSpikesWith(uint32_t channel, const VXBuffer2D* src, VXBuffer2D* dst,
                      VectorWidth vectors);

} // namespace velor::processing
