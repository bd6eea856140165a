#pragma once

#include <cstdint>

#include "foundations/processing/lut/VXLut.h"

// c x^a + (1 - c) x^b: a blend of two power curves.
class VXLutGammaFiller : public VXLut::Filler
{
public:
  VXLutGammaFiller(float a, float b, float c);

  float Evaluate(const float* x) override;

private:
  float a_;
  float b_;
  float c_;
  float complement_;
};

namespace velor::processing {

// The whole channel from 0 to the output maximum along the blend (a, b, c).
bool FillGammaCurve(VXLut* target, const float* a, const float* b, const float* c,
                    const uint32_t* channel);

} // namespace velor::processing
