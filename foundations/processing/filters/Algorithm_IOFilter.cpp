/*
 * Builds intraoral tone curves in two stages that share analysis_: ComputeRange runs
 * IntraoralKernel to find a channel's window and record the analysis, and FillLut hands that
 * analysis to IntraoralLutStep, so the range has to be computed first. Process lets AlgorithmLut
 * produce the output and then applies a post step to it. The Zep5 variant replaces the table
 * stage, working from the tunings instead of the analysis.
 */
#include "foundations/processing/filters/Algorithm_IOFilter.h"

#include "foundations/processing/filters/InfosZep.h"
#include "foundations/processing/filters/IntraoralEnhancement.h"

using namespace velor::processing;

namespace {

// The reference level and the percentage with which the first generation compresses its curves.
constexpr int32_t kZep5Reference = 4000;
constexpr int32_t kZep5Percentage = 85;

} // namespace

Algorithm_IOFilter::Algorithm_IOFilter(BufferTools* tools, int32_t type, int32_t tuningA,
                                       int32_t tuningB)
    : AlgorithmLut(tools), tuningA_(tuningA), tuningB_(tuningB)
{
  // An inherited member cannot stand in the initialiser list, so it is set here.
  typeIndex_ = type;
}

Algorithm_IOFilter::~Algorithm_IOFilter() = default;

bool Algorithm_IOFilter::SetInput(VXBuffer2D* input)
{
  return SetModalityInput(input);
}

bool Algorithm_IOFilter::Process(VXBuffer2D* output)
{
  // The post step works on the output the base has mapped, so it must come second and is skipped
  // when the base fails.
  if (output == nullptr || !AlgorithmLut::Process(output)) {
    return false;
  }
  return IntraoralPostStep(tools_, typeIndex_, output);
}

bool Algorithm_IOFilter::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  return SetOutputRangeAndRefill(low, high, channel);
}

bool Algorithm_IOFilter::SetParameters(const InfosBase* parameters)
{
  // Null or a record of another type is refused before either tuning changes.
  const auto* record = dynamic_cast<const InfosZep*>(parameters);
  if (record == nullptr) {
    return false;
  }
  tuningA_ = record->GetTuningA();
  tuningB_ = record->GetTuningB();
  return true;
}

bool Algorithm_IOFilter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high,
                                      int32_t channel)
{
  // A negative channel must be stopped before the cast to uint32_t, which would turn -1 into
  // 4294967295.
  if (channel < 0 || !EnsureWorkImage(input)) {
    return false;
  }
  return IntraoralKernel(tools_, typeIndex_, input, tuningA_, tuningB_, workImage_.get(), low, high,
                         useWorkImage_, static_cast<uint32_t>(channel), analysis_);
}

bool Algorithm_IOFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return channel >= 0 && IntraoralLutStep(tools_, typeIndex_, low, high, lut,
                                          static_cast<uint32_t>(channel), analysis_);
}

int32_t Algorithm_IOFilter::GetTuningA()
{
  return tuningA_;
}

int32_t Algorithm_IOFilter::GetTuningB()
{
  return tuningB_;
}

// Stores the value without recomputing: IntraoralKernel receives it at the next ComputeRange,
// Zep5LutStep at the next FillLut.
void Algorithm_IOFilter::SetTuningA(int32_t value)
{
  tuningA_ = value;
}

void Algorithm_IOFilter::SetTuningB(int32_t value)
{
  tuningB_ = value;
}

Algorithm_Zep5Filter::Algorithm_Zep5Filter(BufferTools* tools, int32_t type, int32_t tuningA,
                                           int32_t tuningB)
    : Algorithm_IOFilter(tools, type, tuningA, tuningB)
{
}

Algorithm_Zep5Filter::~Algorithm_Zep5Filter() = default;

bool Algorithm_Zep5Filter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return channel >= 0 &&
         Zep5LutStep(tools_, typeIndex_, low, high, lut, tuningA_, tuningB_,
                     static_cast<uint32_t>(channel), kZep5Reference, kZep5Percentage);
}
