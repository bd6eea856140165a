#include "foundations/processing/filters/Algorithm_Distortion.h"

#include <cmath>
#include <cstddef>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/SpatialFilterChecks.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::processing {

double CubicKernel(double t)
{
  const double a = std::fabs(t);
  if (a < 1.0) {
    return a * a * a - 2.0 * a * a + 1.0;
  }
  if (a < 2.0) {
    return -a * a * a + 5.0 * a * a - 8.0 * a + 4.0;
  }
  return 0.0;
}

} // namespace velor::processing

namespace {

using velor::processing::CubicKernel;

template <class T>
const T* InputRow(const VXBuffer2D* b, uint32_t plane, int32_t row)
{
  return reinterpret_cast<const T*>(b->GetPlanePtr(plane) +
                                    static_cast<ptrdiff_t>(row) * b->GetStride());
}

template <class T>
void Resample(const VXBuffer2D* input, VXBuffer2D* output, const std::vector<double>& c, int32_t cx,
              int32_t cy)
{
  const int32_t w = input->GetWidth();
  const int32_t h = input->GetHeight();
  const double lowest = input->GetMinValue();
  const double highest = input->GetMaxValue(true);
  for (uint32_t p = 0; p < input->GetChannels(); ++p) {
    for (int32_t i = 0; i < h; ++i) {
      T* out = reinterpret_cast<T*>(output->GetPlanePtr(p) +
                                    static_cast<ptrdiff_t>(i) * output->GetStride());
      for (int32_t j = 0; j < w; ++j) {
        const int32_t dx = j - cx;
        const int32_t dy = i - cy;
        const long double r = std::sqrt(static_cast<long double>(dx * dx + dy * dy)) *
                              static_cast<long double>(velor::processing::kDistortionPixelPitch);
        double scale = 0.0;
        if (r != 0.0L) {
          double sum = 0.0;
          for (size_t k = 0; k < c.size(); ++k) {
            sum += c[k] * static_cast<double>(IntegerPower(r, static_cast<int32_t>(k)));
          }
          scale = static_cast<double>(sum / r);
        }
        double x = scale * dx + cx;
        double y = scale * dy + cy;
        if (dx == 0 && dy == 0) {
          x = j;
          y = i;
        }
        const auto xi = static_cast<int32_t>(x);
        const auto yi = static_cast<int32_t>(y);
        if (yi < 1 || xi < 1 || yi >= h - 3 || xi >= w - 3) {
          out[j] = InputRow<T>(input, p, i)[j];
          continue;
        }
        double v = 0.0;
        for (int32_t rr = yi - 1; rr <= yi + 2; ++rr) {
          const T* row = InputRow<T>(input, p, rr);
          const double wy = CubicKernel(y - rr);
          for (int32_t cc = xi - 1; cc <= xi + 2; ++cc) {
            v += static_cast<double>(row[cc]) * CubicKernel(x - cc) * wy;
          }
        }
        if (v > highest) {
          out[j] = static_cast<T>(highest);
        } else if (v < 0.0) {
          out[j] = static_cast<T>(lowest);
        } else {
          out[j] = static_cast<T>(v);
        }
      }
    }
  }
}

} // namespace

Algorithm_Distortion::Algorithm_Distortion(BufferTools* tools, const double* coefficients,
                                           uint8_t count, int32_t centreX, int32_t centreY)
    : AlgorithmSingleInput(tools), centreX_(centreX), centreY_(centreY)
{
  if (coefficients != nullptr) {
    coefficients_.assign(coefficients, coefficients + count);
  }
}

Algorithm_Distortion::~Algorithm_Distortion() = default;

bool Algorithm_Distortion::SupportsInPlace()
{
  return false;
}

bool Algorithm_Distortion::IsIdentity() const
{
  if (coefficients_[0] != 0.0) {
    return false;
  }
  for (size_t k = 2; k < coefficients_.size(); ++k) {
    if (coefficients_[k] != 0.0) {
      return false;
    }
  }
  return coefficients_.size() == 1 || coefficients_[1] == 1.0 || coefficients_[1] == 0.0;
}

bool Algorithm_Distortion::Process(VXBuffer2D* output)
{
  if (!velor::processing::OutputTakesInput(*this, output) || coefficients_.empty()) {
    return false;
  }
  if (IsIdentity()) {
    return CopyBuffer(tools_, input_, output, false);
  }
  switch (input_->GetContainerBits()) {
  case 8:
    Resample<uint8_t>(input_, output, coefficients_, centreX_, centreY_);
    return true;
  case 16:
    Resample<uint16_t>(input_, output, coefficients_, centreX_, centreY_);
    return true;
  default:
    return false;
  }
}
