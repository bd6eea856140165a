#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;

namespace velor::processing {

// Sharpness enhancement of panoramic images: an 8-bit copy is cleaned by a 3 x 3 trimmed mean,
// its grey top-hat over a 5 x 5 neighbourhood keeps the small bright structures, and that
// residue scaled back to the input's depth is the output. Only level 2 is processed.
bool PanoSharpnessKernel(BufferTools* tools, const VXBuffer2D* input, VXBuffer2D* output,
                         int32_t level);
bool TrimmedMeanStep(BufferTools* tools, VXBuffer2D* destination, uint32_t channel,
                     const VXBuffer2D* source);
bool TopHatStep(BufferTools* tools, VXBuffer2D* destination, uint32_t channel,
                const VXBuffer2D* source);

// Plane kernels (strides in bytes). Border rows and columns are copied.
template <class T>
bool TrimmedMean3x3(const T* source, int32_t sourceStride, T* destination,
                    int32_t destinationStride, uint32_t width, uint32_t height);
// Destination = source minus the 3 x 3 erosion of its 3 x 3 erosion; the destination may be the
// source (the same plane and stride).
template <class T>
bool ErosionResidue(const T* source, int32_t sourceStride, T* destination,
                    int32_t destinationStride, uint32_t width, uint32_t height);

} // namespace velor::processing
