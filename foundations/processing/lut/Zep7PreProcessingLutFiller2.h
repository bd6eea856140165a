#pragma once

#include "foundations/processing/lut/VXLut.h"

// The pre-processing curve of the intraoral sensor tables: 0 up to `low`, a power curve up to
// `high`, then a quarter sine of height h up to the full span.
class Zep7PreProcessingLutFiller2 : public VXLut::Filler
{
public:
  Zep7PreProcessingLutFiller2(float xmax, float ymax, float gamma, float low, float high, float h);

  float Evaluate(const float* x) override;

private:
  float xmax_;
  float ymax_;
  float gamma_;
  float low_;
  float high_;
  float h_;
};
