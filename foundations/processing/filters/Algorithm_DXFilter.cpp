/*
 * Takes the lowest and highest occupied histogram values of a plane as its range and fills the
 * table with a linear window over a given range.
 */
#include "foundations/processing/filters/Algorithm_DXFilter.h"

#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::processing;

Algorithm_DXFilter::Algorithm_DXFilter(BufferTools* tools, int32_t typeIndex) : AlgorithmLut(tools)
{
  typeIndex_ = typeIndex;
}

Algorithm_DXFilter::~Algorithm_DXFilter() = default;

bool Algorithm_DXFilter::SetOutputRange(int32_t low, int32_t high, int32_t channel)
{
  return SetOutputRangeAndRefill(low, high, channel);
}

bool Algorithm_DXFilter::ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high,
                                      int32_t channel)
{
  if (input == nullptr || channel < 0) {
    return false;
  }
  VXHistogram histogram;
  if (!histogram.CreateForBuffer(*input) || !ComputeHistogram(tools_, input, &histogram)) {
    return false;
  }
  uint32_t first = 0;
  uint32_t last = 0;
  const auto c = static_cast<uint32_t>(channel);
  // The histogram covers the whole input, and channel picks the plane only here. Samples lying
  // between 200 and 3000 give low = 200 and high = 3000.
  if (!histogram.FirstNonZero(&first, c) || !histogram.LastNonZero(&last, c)) {
    return false;
  }
  // Both ends are known by now, so a failed call leaves low and high untouched.
  low = static_cast<int32_t>(first);
  high = static_cast<int32_t>(last);
  return true;
}

bool Algorithm_DXFilter::FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel)
{
  return FillLinearWindow(lut, low, high, channel);
}
