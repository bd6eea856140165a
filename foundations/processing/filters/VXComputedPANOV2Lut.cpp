/*
 * Supplies the steps by which a panoramic image is measured without being altered: both
 * preparation steps are plain copies, and the histogram is taken over a rectangle inset by the
 * margin.
 */
#include "foundations/processing/filters/VXComputedPANOV2Lut.h"

#include <algorithm>

#include "foundations/imaging/VXRect.h"
#include "foundations/processing/zones/CutCornersZoneBuilder.h"

using namespace velor::imaging;
using namespace velor::processing;

VXComputedPANOV2Lut::VXComputedPANOV2Lut(int32_t type) : VXComputedPANOLut(type)
{
}

uint32_t VXComputedPANOV2Lut::GetMargin()
{
  // Any nonzero flag drops the frame; the region histogram uses whatever margin its caller passes.
  return noMargin_ != 0 ? 0 : 50;
}

bool VXComputedPANOV2Lut::FlattensByCopy()
{
  // Holds only while PrepareWorkImage and Flatten stay plain copies: a step that did more would be
  // skipped by the in-place stretch.
  return true;
}

bool VXComputedPANOV2Lut::PrepareWorkImage(BufferTools* /*tools*/, const VXBuffer2D* output,
                                           VXBuffer2D* work)
{
  return CopyBuffer(output, work);
}

bool VXComputedPANOV2Lut::Flatten(BufferTools* /*tools*/, VXBuffer2D* work, VXBuffer2D* output,
                                  uint32_t /*channel*/, uint32_t /*margin*/, float /*lowFraction*/,
                                  float /*highFraction*/, int32_t /*smallSize*/,
                                  int32_t /*largeSize*/, int32_t /*smallSpread*/,
                                  int32_t /*largeSpread*/, float /*smallFactor*/,
                                  float /*largeFactor*/)
{
  return CopyBuffer(work, output);
}

bool VXComputedPANOV2Lut::ComputeRegionHistogram(BufferTools* tools, const VXBuffer2D* buffer,
                                                 VXHistogram* histogram, uint32_t margin)
{
  if (buffer == nullptr) {
    return false;
  }
  const auto m = static_cast<int32_t>(margin);
  // The frame comes off both sides: with a margin of 50 a width of 300 leaves 200, and a width of
  // 80 gives 0 rather than -20.
  const VXRect roi(m, m, std::max(0, buffer->GetWidth() - 2 * m),
                   std::max(0, buffer->GetHeight() - 2 * m));
  const CornerLegs none;
  return HistogramWithCutCorners(tools, buffer, none, none, none, none, roi, histogram);
}

void VXComputedPANOV2Lut::SetNoMargin(const uint8_t* flag)
{
  // A null flag leaves the setting as it was.
  if (flag != nullptr) {
    noMargin_ = *flag;
  }
}

uint8_t VXComputedPANOV2Lut::GetNoMargin()
{
  return noMargin_;
}
