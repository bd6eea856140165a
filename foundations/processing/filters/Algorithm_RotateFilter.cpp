/*
 * Turns the input into the output through RotateBuffer. The constructor stores its code unchecked;
 * Process refuses one outside 0 to 3, as it does a missing output, input or tools.
 */
#include "foundations/processing/filters/Algorithm_RotateFilter.h"

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/GeometricOperations.h"

using namespace velor::processing;

Algorithm_RotateFilter::Algorithm_RotateFilter(BufferTools* tools, int32_t code)
    : AlgorithmFilter(tools), code_(code)
{
}

Algorithm_RotateFilter::~Algorithm_RotateFilter() = default;

bool Algorithm_RotateFilter::Process(VXBuffer2D* output)
{
  // No fit test: a quarter turn's output has the swapped shape.
  if (output == nullptr || input_ == nullptr || tools_ == nullptr || code_ < 0 || code_ > 3) {
    return false;
  }
  return RotateBuffer(tools_, input_, output, code_);
}
