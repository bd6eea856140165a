#pragma once

#include <cstdint>

#include "foundations/processing/filters/VXComputedPANOLut.h"

// Second-version panoramic curve: the image is used as it is (no floor raising, no flattening)
// and measured inside a 50-sample frame, unless the no-margin flag drops the frame from the
// percentile stretch.
class VXComputedPANOV2Lut : public VXComputedPANOLut
{
public:
  explicit VXComputedPANOV2Lut(int32_t type);

  uint32_t GetMargin() override;
  bool PrepareWorkImage(BufferTools* tools, const VXBuffer2D* output, VXBuffer2D* work) override;
  bool FlattensByCopy() override;
  bool Flatten(BufferTools* tools, VXBuffer2D* work, VXBuffer2D* output, uint32_t channel,
               uint32_t margin, float lowFraction, float highFraction, int32_t smallSize,
               int32_t largeSize, int32_t smallSpread, int32_t largeSpread, float smallFactor,
               float largeFactor) override;
  bool ComputeRegionHistogram(BufferTools* tools, const VXBuffer2D* buffer, VXHistogram* histogram,
                              uint32_t margin) override;

  virtual void SetNoMargin(const uint8_t* flag);
  virtual uint8_t GetNoMargin();

private:
  uint8_t noMargin_ = 0;
};
