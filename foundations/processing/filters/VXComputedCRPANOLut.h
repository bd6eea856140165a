/*
 * Declares the overrides that give the base's curve computation an enhancement step and a single
 * stretch in place of the flattening.
 */
#pragma once

#include <cstdint>

#include "foundations/processing/filters/VXComputedPANOLut.h"

// Panoramic curve for plate-scanner images: the image is first enhanced by the pyramid filter
// (preset 2) and measured whole.
class VXComputedCRPANOLut : public VXComputedPANOLut
{
public:
  explicit VXComputedCRPANOLut(int32_t type);

  // ComputeCurveParameters passes this on to the percentile stretch.
  uint32_t GetMargin() override;
  uint32_t GetLimit() override;
  bool GetOptionA() override;
  bool GetOptionB() override;
  bool GetOptionC() override;
  bool Preprocess(BufferTools* tools, VXBuffer2D* input, VXBuffer2D* output) override;
  bool PrepareWorkImage(BufferTools* tools, const VXBuffer2D* output, VXBuffer2D* work) override;
  // True makes ComputeCurveParameters stretch the preprocessed output directly, without allocating
  // a work image or calling PrepareWorkImage or Flatten.
  bool FlattensByCopy() override;
  bool Flatten(BufferTools* tools, VXBuffer2D* work, VXBuffer2D* output, uint32_t channel,
               uint32_t margin, float lowFraction, float highFraction, int32_t smallSize,
               int32_t largeSize, int32_t smallSpread, int32_t largeSpread, float smallFactor,
               float largeFactor) override;
};
