#pragma once

#include <cstdint>
#include <vector>

#include "foundations/processing/filters/VectorWidth.h"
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

// The radial scale at squared distance k = dx^2 + dy^2 from the centre (0 at the centre): the
// coefficients' polynomial in the radius r in millimetres, over r, r taken in extended precision.
double DistortionScale(const std::vector<double>& c, int64_t k);

// The cubic convolution kernel with a = -1.
double CubicKernel(double t);

// The scales at (a, dy), a = 0 .. maxDx, as the resampling over the extent maxDx x maxDy takes
// them from its table shared between calls, with passes of the given width. False without
// memory or with dy outside 0 .. maxDy.
bool DistortionScaleRow(const std::vector<double>& coefficients, int32_t maxDx, int32_t maxDy,
                        int32_t dy, VectorWidth width, std::vector<double>& scales);

// The resampling of every plane of input into output (same shape) about the centre, with rows of
// the given width (which the caller has checked the processor runs): every width gives the same
// samples.
bool DistortionResample(const VXBuffer2D* input, VXBuffer2D* output,
                        const std::vector<double>& coefficients, int32_t centreX, int32_t centreY,
                        VectorWidth width);

// The same resampling with the image as both input and output, a few rows kept aside at a
// time. False, the image untouched, when it cannot be done so (an extent too large for the table
// of scales, or a distortion that reaches far across rows); then resample from a copy.
bool DistortionResampleInPlace(VXBuffer2D* image, const std::vector<double>& coefficients,
                               int32_t centreX, int32_t centreY, VectorWidth width);

} // namespace velor::processing
