/*
 * Smooths within one Process call: a kernel is built from the spread and the input's maximum
 * value, a work image is allocated to match the input, and ConvolveSeparable uses both. Kernel and
 * work image are locals, so neither carries over between calls.
 */
#include "foundations/processing/filters/Algorithm_Gaussian.h"

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/GeometricOperations.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"

using namespace velor::processing;

Algorithm_Gaussian::Algorithm_Gaussian(BufferTools* tools, int32_t spread)
    : AlgorithmFilter(tools), spread_(spread)
{
}

Algorithm_Gaussian::~Algorithm_Gaussian() = default;

bool Algorithm_Gaussian::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output) || tools_ == nullptr ||
      !input_->FitsInto(*output)) {
    return false;
  }
  VXConvolutionKernel kernel;
  // The spread is in hundredths, so 200 asks for a deviation of 2 pixels.
  if (!kernel.CreateGaussian(spread_, input_->GetMaxValue(true))) {
    return false;
  }
  // Alignment 1: the work plane is one packed block of width x height samples.
  VXImage work;
  if (!work.AllocateAs(*input_, 1)) {
    return false;
  }
  return ConvolveSeparable(tools_, input_, output, &work, &kernel);
}
