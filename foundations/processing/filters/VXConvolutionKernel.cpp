/*
 * Builds integer convolution kernels whose weights are tap / divisor. Both builders start from an
 * emptied object; the Gaussian makes a one-row box for its storage, then overwrites the taps and
 * the divisor. The float taps are derived on first request and kept, so a change to the integer
 * taps must be followed by SetDivisor, which drops them.
 */
#include "foundations/processing/filters/VXConvolutionKernel.h"

#include <cmath>
#include <limits>
#include <new>

VXConvolutionKernel::VXConvolutionKernel() = default;

VXConvolutionKernel::~VXConvolutionKernel() = default;

bool VXConvolutionKernel::Clear()
{
  const bool had = taps_ != nullptr;
  taps_.reset();
  normalised_.reset();
  width_ = height_ = halfWidth_ = halfHeight_ = divisor_ = 0;
  return had;
}

bool VXConvolutionKernel::CreateBox(int32_t width, int32_t height)
{
  // Emptied before the checks, so a refused size leaves an invalid kernel and not the previous
  // one.
  Clear();
  if (width < 1 || height < 1 ||
      static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  const int32_t n = width * height;
  taps_.reset(new (std::nothrow) int32_t[static_cast<size_t>(n)]);
  if (!taps_) {
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    taps_[static_cast<size_t>(i)] = 1;
  }
  width_ = width;
  height_ = height;
  halfWidth_ = width / 2;
  halfHeight_ = height / 2;
  divisor_ = n;
  return true;
}

bool VXConvolutionKernel::CreateGaussian(int32_t spread, int32_t maxValue)
{
  const double sigma = static_cast<double>(static_cast<uint32_t>(spread)) / 100.0;
  const double x = std::sqrt(-2.0 * std::log(0.5 / static_cast<double>(maxValue)));
  // Spread 100 with maximum 255 gives sigma 1 and a reach of 3.53, hence 3 taps each side and 7 in
  // all. A negative spread turns into a huge unsigned value and is refused below.
  const double reach = x * sigma;
  // A maximum of 0 or below has no half level to fall under; a reach past any row is refused.
  if (!(reach >= 0.0) || reach > 1.0e6) {
    Clear();
    return false;
  }
  const auto half = static_cast<int32_t>(reach);
  // A reach below one sample becomes the single tap 1 / 1, which also keeps a zero sigma out of
  // the divisions below.
  if (half == 0) {
    return CreateBox(1, 1);
  }
  const int32_t n = 2 * half + 1;
  if (!CreateBox(n, 1)) {
    return false;
  }
  const double twoSigma2 = 2.0 * sigma * sigma;
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = i - n / 2;
    sum += std::exp(-d * d / twoSigma2);
  }
  const double scale = 65535.0 / sum;
  int32_t divisor = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = i - n / 2;
    taps_[static_cast<size_t>(i)] =
        static_cast<int32_t>(scale * std::exp(-d * d / twoSigma2) + 0.5);
    divisor += taps_[static_cast<size_t>(i)];
  }
  // Rounding can move the total off 65535, so the real sum is the divisor and flat areas keep
  // their level: sigma 1 with 7 taps gives 65536.
  divisor_ = divisor;
  return true;
}

bool VXConvolutionKernel::IsValid() const
{
  return width_ > 0 && height_ > 0 && divisor_ != 0 && taps_ != nullptr;
}

bool VXConvolutionKernel::IsCentred() const
{
  return width_ % 2 == 1 && height_ % 2 == 1 && halfWidth_ == width_ / 2 &&
         halfHeight_ == height_ / 2;
}

bool VXConvolutionKernel::IsIdentity() const
{
  if (taps_ == nullptr) {
    return false;
  }
  const int64_t n = static_cast<int64_t>(width_) * height_;
  if (n == 1) {
    return taps_[0] > 0 && taps_[0] == divisor_;
  }
  // The row-major index n / 2 is the centre tap only when both sides are odd: 4 in a 3 x 3 kernel.
  if (n % 2 == 0 || !IsCentred()) {
    return false;
  }
  for (int64_t i = 0; i < n; ++i) {
    const int32_t tap = taps_[static_cast<size_t>(i)];
    if (i == n / 2 ? !(tap > 0 && tap == divisor_) : tap != 0) {
      return false;
    }
  }
  return true;
}

const float* VXConvolutionKernel::GetNormalisedTaps()
{
  if (!IsValid() || normalised_) {
    return normalised_.get();
  }
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  normalised_.reset(new (std::nothrow) float[n]);
  if (normalised_) {
    for (size_t i = 0; i < n; ++i) {
      normalised_[i] = static_cast<float>(taps_[i]) / static_cast<float>(divisor_);
    }
  }
  return normalised_.get();
}
