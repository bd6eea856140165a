/*
 * Mirrors the input into the output through MirrorBuffer. The constructor stores its code
 * unchecked; Process refuses a value outside 0 to 3, or missing tools, before MirrorBuffer runs.
 */
#include "foundations/processing/filters/Algorithm_FlipFilter.h"

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::processing;

Algorithm_FlipFilter::Algorithm_FlipFilter(BufferTools* tools, int32_t code)
    : AlgorithmFilter(tools), code_(code)
{
}

Algorithm_FlipFilter::~Algorithm_FlipFilter() = default;

bool Algorithm_FlipFilter::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output) || tools_ == nullptr || code_ < 0 ||
      code_ > 3) {
    return false;
  }
  return MirrorBuffer(tools_, input_, output, code_);
}
