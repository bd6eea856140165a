#include "foundations/processing/filters/Algorithm_PANOFilter.h"

#include "foundations/processing/filters/InfosPANOV2.h"

using namespace velor::processing;

Algorithm_PANOFilter::Algorithm_PANOFilter(BufferTools* tools, int32_t type) : AlgorithmLut(tools)
{
  typeIndex_ = type;
  // Types without equalisation keep every value 0; the result only says which types have some.
  SetupPanoParameters(type, &parameters_);
}

Algorithm_PANOFilter::~Algorithm_PANOFilter() = default;

bool Algorithm_PANOFilter::SetInput(VXBuffer2D* input)
{
  return SetModalityInput(input);
}

bool Algorithm_PANOFilter::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  return SetOutputRangeAndRefill(low, high, channel);
}

bool Algorithm_PANOFilter::SetParameters(const InfosBase* parameters)
{
  const auto* record = dynamic_cast<const InfosPANOV2*>(parameters);
  if (record == nullptr) {
    return false;
  }
  parameters_ = record->GetPanoParameters();
  return true;
}

bool Algorithm_PANOFilter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high,
                                        int32_t channel)
{
  if (input == nullptr || channel < 0) {
    return false;
  }
  // The percentile types only read the input. The others work in the input itself when the
  // caller gives it up (one plane: the table then maps what they leave there), else in the work
  // image.
  const bool inInput =
      !PanoTypeWritesWork(typeIndex_) || (IsInputDisposable() && input->GetChannels() == 1);
  if (!inInput && !EnsureWorkImage(input)) {
    return false;
  }
  VXBuffer2D* work = inInput ? input : workImage_.get();
  uint32_t lo = 0;
  uint32_t hi = 0;
  uint8_t useWork = useWorkImage_ ? 1 : 0;
  if (!PanoKernel(tools_, typeIndex_, input, work, &lo, &hi, &useWork,
                  static_cast<uint32_t>(channel), &parameters_, &curve_)) {
    return false;
  }
  useWorkImage_ = useWork != 0 && work != input;
  low = static_cast<int32_t>(lo);
  high = static_cast<int32_t>(hi);
  return true;
}

bool Algorithm_PANOFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  if (channel < 0 || low < 0 || high < 0) {
    return false;
  }
  return PanoLutStep(tools_, typeIndex_, static_cast<uint32_t>(low), static_cast<uint32_t>(high),
                     lut, static_cast<uint32_t>(channel), &curve_);
}
