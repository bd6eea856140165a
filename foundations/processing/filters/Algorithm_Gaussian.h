#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "GAUSSIAN_100", "GAUSSIAN_200", "GAUSSIAN_300": separable Gaussian smoothing of every plane.
class Algorithm_Gaussian : public AlgorithmFilter
{
public:
  Algorithm_Gaussian(BufferTools* tools, int32_t spread);
  ~Algorithm_Gaussian() override;

  bool Process(VXBuffer2D* output) override;

  int32_t GetSpread() const { return spread_; }

private:
  // The standard deviation in hundredths of a pixel.
  int32_t spread_ = 0;
};
