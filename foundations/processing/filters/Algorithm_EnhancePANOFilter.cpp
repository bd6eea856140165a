/*
 * Checks the output against the input, then runs PanoSharpnessKernel from one to the other with
 * the level given at construction. The kernel's result is returned as it stands, so its failure is
 * the filter's.
 */
#include "foundations/processing/filters/Algorithm_EnhancePANOFilter.h"

#include "foundations/processing/filters/PanoramicSharpness.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"

using namespace velor::processing;

Algorithm_EnhancePANOFilter::Algorithm_EnhancePANOFilter(BufferTools* tools, int32_t level)
    : AlgorithmFilter(tools), level_(level)
{
}

Algorithm_EnhancePANOFilter::~Algorithm_EnhancePANOFilter() = default;

bool Algorithm_EnhancePANOFilter::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output)) {
    return false;
  }
  return PanoSharpnessKernel(tools_, input_, output, level_);
}
