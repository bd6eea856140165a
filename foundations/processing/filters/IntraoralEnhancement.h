#pragma once

#include <cstdint>

#include "foundations/processing/filters/IntraoralRangeAnalysis.h"

class BufferTools;
class VXBuffer2D;
class VXLut;

// Per intraoral type index (0-14): the range strategy and its parameters, the tone curve, and the
// level correction of the filtered output. context carries the analysis values from the range
// step to the curve of the same image.

namespace velor::processing {

bool IntraoralKernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, int32_t tuningA,
                     int32_t tuningB, VXBuffer2D* work, int32_t& low, int32_t& high, bool& useWork,
                     uint32_t channel, velor::processing::IntraoralAnalysisContext& context);
// Types 3-14.
bool IntraoralLutStep(BufferTools* tools, int32_t type, int32_t low, int32_t high, VXLut* table,
                      uint32_t channel, const velor::processing::IntraoralAnalysisContext& context);
// Types 0-2. Tunings that are unset (negative) or equal give the linear window for types 1 and
// 2, since the compressed curve cannot be formed from them.
bool Zep5LutStep(BufferTools* tools, int32_t type, int32_t low, int32_t high, VXLut* table,
                 int32_t tuningA, int32_t tuningB, uint32_t channel, int32_t reference,
                 int32_t percentage);
bool IntraoralPostStep(BufferTools* tools, int32_t type, VXBuffer2D* output);

} // namespace velor::processing
