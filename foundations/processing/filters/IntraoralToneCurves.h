#pragma once

#include <cstdint>

#include "foundations/processing/filters/IntraoralRangeAnalysis.h"

class VXLut;
class VXLutGammaFiller;

// Tone curves of the intraoral filters over the value window their analysis found; each fills
// one channel of a table whose input and output depths are equal.

namespace velor::processing {

// 0 up to low, the filler's curve from 0 to the maximum over low .. high, the maximum above.
bool FillGammaWindow(VXLut* table, VXLutGammaFiller& filler, int32_t low, int32_t high,
                     uint32_t channel);
// A log-logistic curve from the first occupied bin to high, steepest at the analysed median
// (the window centre without one). Entries stay inside the table's range; a curve that cannot
// be formed falls back to the linear window.
bool FillLogLogisticWindow(VXLut* table, int32_t low, int32_t high, uint32_t channel,
                           const velor::processing::IntraoralAnalysisContext& context);
bool FillPreProcessingCurve(VXLut* table, int32_t low, int32_t high, float gamma, uint32_t channel);
// The two fixed segment curves of the first sensor generation.
bool FillSegmentCurveA(VXLut* table, uint32_t channel);
bool FillSegmentCurveB(VXLut* table, uint32_t channel);
// Curve A or B compressed by the two tuning values into the lower part of the table, then
// windowed; equal tunings fail.
bool FillCompressedSegmentCurve(VXLut* table, bool useCurveA, int32_t low, int32_t high,
                                int32_t tuningA, int32_t tuningB, int32_t reference,
                                int32_t percentage, uint32_t channel);

} // namespace velor::processing
