/*
 * Processes images plane by plane: closes the gaps between rows, limits sample values, resamples,
 * and works out a reduction factor. The padding step moves memory itself, while saturation and
 * resizing pick the 8-bit or 16-bit BufferTools call by the container size. A missing plane or a
 * failed tool call ends the loop with false, and the planes handled before it keep their changes.
 */
#include "acquisition/framework/ImageSteps.h"

#include <cmath>
#include <cstring>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"

namespace velor::acquisition {
namespace {

// The common entry check: a positive size and 1 to kMaxPlanes channels, so that the loops below
// ask only for planes within that limit.
bool IsUsable(const VXBuffer2D& image)
{
  return image.GetWidth() > 0 && image.GetHeight() > 0 && image.GetChannels() >= 1 &&
         image.GetChannels() <= VXBuffer2D::kMaxPlanes;
}

} // namespace

bool RemoveVXBufferPadding(VXBuffer2D& image)
{
  if (!IsUsable(image)) {
    return false;
  }
  // Worked in 64 bits so that the product cannot overflow; 100 samples of 16 bits make 200 bytes.
  const int64_t rowBytes = static_cast<int64_t>(image.GetWidth()) * (image.GetContainerBits() / 8);
  const int64_t stride = image.GetStride();
  // An equal stride means there is nothing to move, which is success. A stride shorter than a row
  // cannot hold the image and is refused.
  if (stride <= rowBytes) {
    return stride == rowBytes;
  }
  for (uint32_t plane = 0; plane < image.GetChannels(); ++plane) {
    uint8_t* data = image.GetPlanePtr(plane);
    if (!data) {
      return false;
    }
    // Row 0 is already in place. The rows must go from top to bottom, as each one lands at or
    // before its old position and never on a row still to be moved. With 200-byte rows and a
    // stride of 204, row 1 moves from 204 to 200 and overlaps itself, hence memmove.
    for (int32_t y = 1; y < image.GetHeight(); ++y) {
      std::memmove(data + y * rowBytes, data + y * stride, static_cast<size_t>(rowBytes));
    }
  }
  // Changed only after the last plane, because the loop reads every plane with the old stride.
  image.SetStride(static_cast<int32_t>(rowBytes));
  return true;
}

bool SaturateImage(BufferTools* tools, VXBuffer2D& image, int32_t low, int32_t high,
                   int32_t lowValue, int32_t highValue)
{
  if (!tools || !IsUsable(image)) {
    return false;
  }
  // A negative value means the bound itself.
  lowValue = lowValue < 0 ? low : lowValue;
  highValue = highValue < 0 ? high : highValue;
  for (uint32_t plane = 0; plane < image.GetChannels(); ++plane) {
    uint8_t* data = image.GetPlanePtr(plane);
    bool done = false;
    if (!data) {
      return false;
    }
    switch (image.GetContainerBits()) {
    case 8:
      done = tools->ThresholdInPlace8u(data, image.GetWidth(), image.GetHeight(), low, high,
                                       lowValue, highValue, image.GetStride());
      break;
    case 16:
      done = tools->ThresholdInPlace16u(reinterpret_cast<uint16_t*>(data), image.GetWidth(),
                                        image.GetHeight(), low, high, lowValue, highValue,
                                        image.GetStride());
      break;
    default:
      return false;
    }
    if (!done) {
      return false;
    }
  }
  return true;
}

bool ResizeImage(BufferTools* tools, const VXBuffer2D& source, VXBuffer2D& destination)
{
  if (!tools || !IsUsable(source) || !IsUsable(destination) ||
      source.GetChannels() != destination.GetChannels() ||
      source.GetContainerBits() != destination.GetContainerBits()) {
    return false;
  }
  if (source.GetWidth() == destination.GetWidth() &&
      source.GetHeight() == destination.GetHeight()) {
    return source.CopyTo(destination);
  }
  constexpr int32_t kBilinear = 1;
  const int32_t high = source.GetMaxValue(true);
  for (uint32_t plane = 0; plane < source.GetChannels(); ++plane) {
    const uint8_t* from = source.GetPlanePtr(plane);
    uint8_t* to = destination.GetPlanePtr(plane);
    if (!from || !to) {
      return false;
    }
    // Stays false for a sample size other than 8 or 16 bits, so such an image is refused.
    bool done = false;
    if (source.GetContainerBits() == 8) {
      done =
          tools->Resize8u(from, to, source.GetWidth(), source.GetHeight(), destination.GetWidth(),
                          destination.GetHeight(), kBilinear, source.GetStride(),
                          destination.GetStride(), 0, static_cast<uint8_t>(high));
    } else if (source.GetContainerBits() == 16) {
      done = tools->Resize16u(
          reinterpret_cast<const uint16_t*>(from), reinterpret_cast<uint16_t*>(to),
          source.GetWidth(), source.GetHeight(), destination.GetWidth(), destination.GetHeight(),
          kBilinear, source.GetStride(), destination.GetStride(), 0, static_cast<uint16_t>(high));
    }
    if (!done) {
      return false;
    }
  }
  return true;
}

uint32_t IconFactor(uint32_t width, uint32_t height)
{
  const uint64_t w = width;
  const uint64_t h = height;
  // Roughly the pixel count left after a reduction by 10 in each direction. An image of 2000 x
  // 1500 gives 200 * 1500 / 10 = 30000, which lies within 10000 to 50000 and keeps the factor 10.
  const uint64_t c = ((w / 10) * h) / 10;
  uint32_t d = 10;
  if (c < 10000) {
    // Aims at about 10000 pixels, rounding to the nearest factor: 640 x 480 gives c = 3072, and
    // the root of 30.72 is 5.54, so 6.
    d = static_cast<uint32_t>(std::floor(std::sqrt(static_cast<double>(w * h) / 10000.0) + 0.5));
  } else if (c > 50000) {
    // Aims at about 50000 pixels: 4000 x 3000 gives c = 120000, and the root of 240 is 15.49, so
    // 15.
    d = static_cast<uint32_t>(std::floor(std::sqrt(static_cast<double>(w * h) / 50000.0) + 0.5));
  }
  // A tiny or empty image would round to 0; at least 1 is returned, so a caller can divide by it.
  return d < 1 ? 1 : d;
}

} // namespace velor::acquisition
