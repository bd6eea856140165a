/*
 * Shares the mode check and the linear window table among the cephalometric filters. ComputeRange
 * refuses here, so a subclass has to supply the range. FillLut chooses by WindowType rather than
 * typeIndex_, which lets a subclass take the window of another type.
 */
#include "foundations/processing/filters/Algorithm_CEPHFilter.h"

#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

Algorithm_CEPHFilter::Algorithm_CEPHFilter(BufferTools* tools, int32_t type) : AlgorithmLut(tools)
{
  typeIndex_ = type;
}

Algorithm_CEPHFilter::~Algorithm_CEPHFilter() = default;

bool Algorithm_CEPHFilter::SetMode(int32_t mode)
{
  if (mode < 1001 || mode > 1008) {
    return false;
  }
  mode_ = mode;
  return true;
}

bool Algorithm_CEPHFilter::SetInput(VXBuffer2D* input)
{
  return SetModalityInput(input);
}

bool Algorithm_CEPHFilter::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  return SetOutputRangeAndRefill(low, high, channel);
}

bool Algorithm_CEPHFilter::ComputeRange(VXBuffer2D*, int32_t&, int32_t&, int32_t)
{
  return false;
}

bool Algorithm_CEPHFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  if (lut == nullptr || !lut->IsValid() || channel < 0 ||
      static_cast<uint32_t>(channel) >= lut->Channels()) {
    return false;
  }
  VXLut scratch;
  if (!scratch.CreateLike(*lut, false)) {
    return false;
  }
  // Types 26 and 27 lie outside the accepted set: they get a table only when WindowType answers
  // with an accepted type such as 24.
  const int32_t type = WindowType();
  if (type == 24 || type == 25 || (type >= 28 && type <= 39)) {
    return FillLinearWindow(lut, low, high, channel);
  }
  return false;
}
