// Pixel steps of finishing and storing an image, over the caller's BufferTools instance.
#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;

namespace velor::acquisition {

// Moves the rows of every plane together so that the stride becomes width x bytes per sample.
bool RemoveVXBufferPadding(VXBuffer2D& image);
// Samples below low become lowValue, above high highValue, in every plane; 8- and 16-bit samples.
bool SaturateImage(BufferTools* tools, VXBuffer2D& image, int32_t low, int32_t high,
                   int32_t lowValue, int32_t highValue);
// Resamples every plane of source into the destination's width and height (bilinear); the
// destination has as many planes and the same sample size. A copy for the same size.
bool ResizeImage(BufferTools* tools, const VXBuffer2D& source, VXBuffer2D& destination);
// The thumbnail reduction factor of a width x height image.
uint32_t IconFactor(uint32_t width, uint32_t height);

} // namespace velor::acquisition
