/*
 * Sharpens by handing the input, the preset and the per-level gains to EnhanceByPyramid. The base
 * filter takes its preset from the constructor or a parameter record; the tuning variant is built
 * with preset 6 and takes gains instead. Process reads both members on each call, so new
 * parameters count from the next run.
 */
#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"

#include <algorithm>
#include <new>

#include "foundations/processing/filters/InfosEnhanceFilter.h"
#include "foundations/processing/filters/MultiResolutionAnalysis.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"

using namespace velor::processing;

Algorithm_EnhanceFilter::Algorithm_EnhanceFilter(BufferTools* tools, int32_t preset)
    : AlgorithmFilter(tools), preset_(preset),
      gains_(new (std::nothrow) float[velor::processing::kPyramidLevels])
{
  // The nothrow allocation leaves gains_ null when memory runs out; SetGains then returns false.
  if (gains_) {
    std::fill(gains_.get(), gains_.get() + velor::processing::kPyramidLevels, 1.0f);
  }
}

Algorithm_EnhanceFilter::~Algorithm_EnhanceFilter() = default;

bool Algorithm_EnhanceFilter::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output)) {
    return false;
  }
  return EnhanceByPyramid(tools_, input_, output, preset_, gains_.get());
}

bool Algorithm_EnhanceFilter::SetParameters(const InfosBase* parameters)
{
  // The cast gives null for a null pointer as well as for a record of another type, and both leave
  // the preset as it was.
  const auto* record = dynamic_cast<const InfosEnhanceFilter*>(parameters);
  if (record == nullptr) {
    return false;
  }
  preset_ = record->GetPreset();
  return true;
}

Algorithm_EnhanceFilterForTuning::Algorithm_EnhanceFilterForTuning(BufferTools* tools)
    : Algorithm_EnhanceFilter(tools, 6)
{
}

Algorithm_EnhanceFilterForTuning::~Algorithm_EnhanceFilterForTuning() = default;

bool Algorithm_EnhanceFilterForTuning::SetParameters(const InfosBase* parameters)
{
  const auto* record = dynamic_cast<const InfosTunedEnhanceFilter*>(parameters);
  if (record == nullptr) {
    return false;
  }
  return SetGains(record->GetGains(), velor::processing::kPyramidLevels);
}

bool Algorithm_EnhanceFilterForTuning::SetGains(const float* gains, int32_t count)
{
  // The count must match exactly because the copy replaces the whole array; a refusal keeps the
  // earlier gains.
  if (gains == nullptr || count != velor::processing::kPyramidLevels || !gains_) {
    return false;
  }
  std::copy(gains, gains + count, gains_.get());
  return true;
}

int32_t Algorithm_EnhanceFilterForTuning::GetGainCount()
{
  return velor::processing::kPyramidLevels;
}
