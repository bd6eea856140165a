#pragma once

#include <cstdint>
#include <vector>

#include "foundations/processing/framework/AlgorithmSingleInput.h"

class VXBuffer2D;

// Radial distortion correction about a centre: every output pixel reads the input, with bicubic
// interpolation, at a position scaled by a polynomial in the radius (in millimetres).
class Algorithm_Distortion : public AlgorithmSingleInput
{
public:
  Algorithm_Distortion(BufferTools* tools, const double* coefficients, uint8_t count,
                       int32_t centreX, int32_t centreY);
  ~Algorithm_Distortion() override;

  bool Process(VXBuffer2D* output) override;
  bool SupportsInPlace() override;

private:
  bool IsIdentity() const;

  std::vector<double> coefficients_;
  int32_t centreX_ = 0;
  int32_t centreY_ = 0;
};

namespace velor::processing {

// Millimetres per pixel of the radius.
inline constexpr double kDistortionPixelPitch = 0.0195;

// The cubic convolution kernel with a = -1.
double CubicKernel(double t);

// The resampling of every plane of input into output (same shape) about the centre; wide takes
// the AVX2 rows, which the caller has checked the processor runs, and gives the same samples.
bool DistortionResample(const VXBuffer2D* input, VXBuffer2D* output,
                        const std::vector<double>& coefficients, int32_t centreX, int32_t centreY,
                        bool wide);

} // namespace velor::processing
