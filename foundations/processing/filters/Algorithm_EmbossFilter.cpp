/*
 * Copies the input's samples into the caller's output once the output check passes and the buffer
 * tools are present; the copy's result is the filter's result.
 */
#include "foundations/processing/filters/Algorithm_EmbossFilter.h"

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"

Algorithm_EmbossFilter::Algorithm_EmbossFilter(BufferTools* tools) : AlgorithmFilter(tools)
{
}

Algorithm_EmbossFilter::~Algorithm_EmbossFilter() = default;

bool Algorithm_EmbossFilter::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output) || tools_ == nullptr) {
    return false;
  }
  return input_->CopyTo(*output);
}
