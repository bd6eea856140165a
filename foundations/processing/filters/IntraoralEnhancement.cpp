/*
 * Maps an intraoral type number to a range analysis, a tone curve and an output correction.
 * IntraoralKernel finds low and high for one channel and tells through useWork whether the
 * filtered copy in work is to be used; IntraoralLutStep or Zep5LutStep turns such a window into a
 * table. For type 10 the range step must run first on the same context, because the curve is given
 * the values that step stores there. IntraoralPostStep corrects the output of type 10 alone.
 */
#include "foundations/processing/filters/IntraoralEnhancement.h"

#include <memory>
#include <new>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/IntraoralToneCurves.h"
#include "foundations/processing/framework/AlgorithmLut.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXLutGammaFiller.h"

using namespace velor::processing;

using velor::processing::CornerCuts;
using velor::processing::IntraoralAnalysisContext;

namespace {

constexpr uint32_t kThreshold = 40;
constexpr int32_t kMargin = 30;
const CornerCuts kNoCorners{};

// The window of type 12 is taken on a Gaussian-smoothed copy of the input.
bool SmoothedCopy(BufferTools* tools, const VXBuffer2D* input, VXImage& smoothed)
{
  if (!smoothed.AllocateAs(*input, 0)) {
    return false;
  }
  // The nothrow allocation yields null on failure, which the chain below turns into false. The
  // chain also keeps the order Prepare, SetInput, Process and stops at the first step that fails.
  std::unique_ptr<Algorithm_Gaussian> gaussian(new (std::nothrow) Algorithm_Gaussian(tools, 70));
  auto* source = const_cast<VXBuffer2D*>(input);
  return gaussian && gaussian->Prepare(source) && gaussian->SetInput(source) &&
         gaussian->Process(&smoothed);
}

} // namespace

namespace velor::processing {

bool IntraoralKernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, int32_t tuningA,
                     int32_t tuningB, VXBuffer2D* work, int32_t& low, int32_t& high, bool& useWork,
                     uint32_t channel, IntraoralAnalysisContext& context)
{
  if (tools == nullptr || work == nullptr || input == nullptr || channel >= input->GetChannels()) {
    return false;
  }
  switch (type) {
  case 0:
  case 1:
  case 2:
    return FullRange(tools, input, work, low, high, useWork, channel);
  case 3:
    return ThresholdRangeWithPreFilter(tools, input, work, low, high, useWork, channel, kThreshold,
                                       kThreshold, kMargin, kNoCorners);
  case 4:
  case 5:
    // With 100 percent the cap itself becomes high, so the window runs from the lower threshold
    // end to the buffer's maximum value.
    return CappedThresholdRange(tools, input, work, low, high, input->GetMaxValue(true), useWork,
                                channel, 100, kThreshold, kThreshold, kMargin, kNoCorners);
  case 6:
  case 9:
    return ThresholdRangeStrategy(tools, input, work, low, high, useWork, channel, kThreshold,
                                  kThreshold, kMargin, kNoCorners);
  case 7:
  case 8:
  case 11:
    // The false keeps low at the threshold result, whereas types 13 and 14 take low from the count
    // window and use thresholds of 20 and a margin of 200.
    return DynamicRangeStrategyA(tools, input, work, low, high, useWork, channel, false, kThreshold,
                                 kThreshold, 6, kNoCorners, 3, 50, 50, true, 0.3f);
  case 10:
    // tuningA serves as the cut: peaks at or below that bin are erased before the search.
    return DynamicRangeStrategyB(tools, input, tuningA, tuningB, work, low, high, useWork, channel,
                                 true, kThreshold, kThreshold, 6, kNoCorners, 3, 50, 50, context);
  case 12: {
    // The local copy can go on return: low and high are plain numbers, and a pre-filtered result
    // lands in work.
    VXImage smoothed;
    if (!SmoothedCopy(tools, input, smoothed)) {
      return false;
    }
    return ThresholdRangeWithPreFilter(tools, &smoothed, work, low, high, useWork, channel,
                                       kThreshold, kThreshold, kMargin, kNoCorners);
  }
  case 13:
  case 14:
    return DynamicRangeStrategyA(tools, input, work, low, high, useWork, channel, true, 20, 20, 200,
                                 kNoCorners, 3, 50, 50, true, 0.3f);
  default:
    return false;
  }
}

bool IntraoralLutStep(BufferTools*, int32_t type, int32_t low, int32_t high, VXLut* table,
                      uint32_t channel, const IntraoralAnalysisContext& context)
{
  if (table == nullptr) {
    return false;
  }
  const auto c = static_cast<int32_t>(channel);
  switch (type) {
  case 3:
  case 6:
  case 9:
  case 12:
    return FillLinearWindow(table, low, high, c);
  case 4:
  case 5: {
    VXLutGammaFiller filler(type == 4 ? 2.3f : 3.5f, 1.0f, 1.0f);
    return FillGammaWindow(table, filler, low, high, channel);
  }
  case 7:
  case 13:
    return FillPreProcessingCurve(table, low, high, 2.3f, channel);
  case 8:
  case 11:
  case 14:
    return FillPreProcessingCurve(table, low, high, 3.5f, channel);
  case 10:
    return FillLogLogisticWindow(table, low, high, channel, context);
  // Types 0 to 2 end here and fail; their curves come from Zep5LutStep.
  default:
    return false;
  }
}

bool Zep5LutStep(BufferTools*, int32_t type, int32_t low, int32_t high, VXLut* table,
                 int32_t tuningA, int32_t tuningB, uint32_t channel, int32_t reference,
                 int32_t percentage)
{
  if (table == nullptr) {
    return false;
  }
  const auto c = static_cast<int32_t>(channel);
  switch (type) {
  case 0:
    return FillLinearWindow(table, low, high, c);
  case 1:
  case 2:
    // Equal tunings (the factory's filters carry -1 and -1) have no curve to compress: they keep
    // the linear window rather than fail every default intraoral image. Different tunings give
    // the curve, a negative one too (its arithmetic is unsigned).
    if (tuningA == tuningB) {
      return FillLinearWindow(table, low, high, c);
    }
    // The flag is the only thing that differs between types 1 and 2 here.
    return FillCompressedSegmentCurve(table, type == 1, low, high, tuningA, tuningB, reference,
                                      percentage, channel);
  default:
    return false;
  }
}

bool IntraoralPostStep(BufferTools* tools, int32_t type, VXBuffer2D* output)
{
  // Every other type counts as a success with the output untouched.
  if (type != 10) {
    return true;
  }
  const CornerCuts corners{{0, 0}, {0, 0}, {156, 156}, {156, 156}};
  return AutoLevelOutput(tools, output, kMargin, corners, kThreshold, kThreshold, 0.01f, 0.05f);
}

} // namespace velor::processing
