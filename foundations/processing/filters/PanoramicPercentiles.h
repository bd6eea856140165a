#pragma once

#include <cstdint>

class VXBuffer2D;

namespace velor::processing {

// Percentile window of one channel, from the histogram of the buffer inset by the margin: the
// first bin whose cumulative share passes the low fraction and the first that reaches the high
// one. An output not found stays unchanged.
bool PercentileBounds(const VXBuffer2D* buffer, float lowFraction, float highFraction,
                      uint32_t* lowBin, uint32_t* highBin, uint32_t margin, uint32_t channel);
// Maps every channel through a ramp over its percentile window, in place; a channel without a
// window is left to 0. The bound output (optional) receives the low bound, or the high one when
// the selector is set.
bool StretchToPercentiles(VXBuffer2D* buffer, float lowFraction, float highFraction,
                          uint32_t* bound, bool selector, uint32_t margin);

} // namespace velor::processing
