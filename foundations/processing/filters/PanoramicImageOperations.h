#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;
class VXConvolutionKernel;

// Plane operations of the panoramic background flattening; each works on one plane of 8- or
// 16-bit containers.

namespace velor::processing {

// Bilinear resampling of one plane to the destination's size (results floored).
bool ResamplePlane(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t plane);
// floor(0.5 + (first + second) / 2) per sample.
bool AveragePlanes(VXBuffer2D* destination, const VXBuffer2D* second, const VXBuffer2D* first,
                   uint32_t plane);
template <class T>
bool PlaneMean(const T* plane, uint32_t width, uint32_t height, int32_t stride, double* mean);
// A size x size Gaussian of spread / 100 with integer taps scaled to `total`.
bool MakeGaussianKernel(const int32_t* size, const int32_t* spread, VXConvolutionKernel* kernel,
                        const int32_t* total);
// Border mode 0 drops the terms outside the plane, mode 1 takes the plane mean for them.
bool ConvolvePlane(const VXBuffer2D* source, VXBuffer2D* destination, uint32_t plane,
                   VXConvolutionKernel* kernel, int32_t borderMode);
// Convolution on a copy reduced by the factor (0 < factor <= 1), brought back bilinearly.
bool SmoothScaled(const VXBuffer2D* source, const float* factor, VXBuffer2D* destination,
                  VXConvolutionKernel* kernel, uint32_t plane);
// Difference of two Gaussians around 2048: (small - large + 4096) / 2.
bool FlattenBackground(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                       const int32_t* size1, const int32_t* size2, const int32_t* spread1,
                       const int32_t* spread2, const float* factor1, const float* factor2,
                       uint32_t plane);

} // namespace velor::processing
