#pragma once

#include <cstdint>
#include <memory>

// An integer convolution kernel with its divisor: a box, or the one-dimensional Gaussian that
// the smoothing filter runs horizontally and vertically.
class VXConvolutionKernel
{
public:
  VXConvolutionKernel();
  virtual ~VXConvolutionKernel();

  VXConvolutionKernel(const VXConvolutionKernel&) = delete;
  VXConvolutionKernel& operator=(const VXConvolutionKernel&) = delete;

  // Frees both tap arrays and zeroes every member; true when integer taps existed.
  bool Clear();
  bool CreateBox(int32_t width, int32_t height);
  // A horizontal Gaussian of standard deviation spread / 100, reaching out to where the curve,
  // scaled to maxValue, falls below half a level.
  bool CreateGaussian(int32_t spread, int32_t maxValue);

  bool IsValid() const;
  bool IsCentred() const;
  bool IsIdentity() const;
  // tap / divisor in single precision, made once; whatever exists for an invalid kernel.
  const float* GetNormalisedTaps();

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetHalfWidth() const { return halfWidth_; }
  int32_t GetHalfHeight() const { return halfHeight_; }
  int32_t GetDivisor() const { return divisor_; }
  // For kernels whose taps are written from outside; the normalised taps are made again.
  void SetDivisor(int32_t divisor)
  {
    divisor_ = divisor;
    normalised_.reset();
  }
  const int32_t* GetTaps() const { return taps_.get(); }
  int32_t* GetTaps() { return taps_.get(); }

private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t halfWidth_ = 0;
  int32_t halfHeight_ = 0;
  int32_t divisor_ = 0;
  std::unique_ptr<int32_t[]> taps_;
  std::unique_ptr<float[]> normalised_;
};
