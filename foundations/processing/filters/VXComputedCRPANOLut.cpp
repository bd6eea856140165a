/*
 * Supplies the steps that the base class's ComputeCurveParameters calls for plate-scanner
 * panoramas. Preprocess writes the enhanced image into the output, and because FlattensByCopy
 * answers true, the base then stretches that output in place with the margin of 50 before taking
 * its histogram. The class adds no state to the base.
 */
#include "foundations/processing/filters/VXComputedCRPANOLut.h"

#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"

using namespace velor::imaging;

VXComputedCRPANOLut::VXComputedCRPANOLut(int32_t type) : VXComputedPANOLut(type)
{
}

uint32_t VXComputedCRPANOLut::GetMargin()
{
  return 50;
}

uint32_t VXComputedCRPANOLut::GetLimit()
{
  return 800;
}

bool VXComputedCRPANOLut::GetOptionA()
{
  return false;
}

bool VXComputedCRPANOLut::GetOptionB()
{
  return false;
}

bool VXComputedCRPANOLut::GetOptionC()
{
  return true;
}

bool VXComputedCRPANOLut::Preprocess(BufferTools* tools, VXBuffer2D* input, VXBuffer2D* output)
{
  if (input == nullptr || output == nullptr) {
    return false;
  }
  // The filter object lives for this one call. Prepare and SetInput must both succeed before
  // Process writes the output, and the chain stops at the first failure.
  Algorithm_EnhanceFilter enhance(tools, 2);
  return enhance.Prepare(input) && enhance.SetInput(input) && enhance.Process(output);
}

bool VXComputedCRPANOLut::FlattensByCopy()
{
  return true;
}

bool VXComputedCRPANOLut::PrepareWorkImage(BufferTools* /*tools*/, const VXBuffer2D* output,
                                           VXBuffer2D* work)
{
  return CopyBuffer(output, work);
}

bool VXComputedCRPANOLut::Flatten(BufferTools* /*tools*/, VXBuffer2D* work, VXBuffer2D* output,
                                  uint32_t /*channel*/, uint32_t /*margin*/, float /*lowFraction*/,
                                  float /*highFraction*/, int32_t /*smallSize*/,
                                  int32_t /*largeSize*/, int32_t /*smallSpread*/,
                                  int32_t /*largeSpread*/, float /*smallFactor*/,
                                  float /*largeFactor*/)
{
  return CopyBuffer(work, output);
}
