#include "foundations/processing/framework/ScratchImage.h"

#include <cstdint>

namespace velor::processing {

namespace {

// Rows start on this boundary, as in the imaging library's own images.
constexpr uint64_t kRowAlignment = 32;
// The first row starts on a cache line, so that rows that start on the row boundary never
// straddle one more line than they must.
constexpr uint64_t kBaseAlignment = 64;

} // namespace

bool ScratchImage::AllocateAs(const VXBuffer2DInfo& description)
{
  return LayOutInScratch(*this, memory_, description);
}

bool LayOutInScratch(VXBuffer2D& image, ScratchBuffer& memory, const VXBuffer2DInfo& description)
{
  image.ClearPlanes(0);
  image.AssignDescription(description);
  const uint32_t channels = image.GetChannels();
  if (channels < 1 || channels > VXBuffer2D::kMaxPlanes || image.GetWidth() <= 0 ||
      image.GetHeight() <= 0) {
    return false;
  }
  const uint64_t rowBytes =
      static_cast<uint64_t>(image.GetWidth()) * (image.GetContainerBits() / 8);
  const uint64_t stride = (rowBytes + kRowAlignment - 1) & ~(kRowAlignment - 1);
  const uint64_t planeBytes = stride * static_cast<uint64_t>(image.GetHeight());
  if (rowBytes == 0 || stride > INT32_MAX || planeBytes * channels > UINT32_MAX ||
      !memory.Reserve(static_cast<size_t>(planeBytes * channels + kBaseAlignment - 1))) {
    return false;
  }
  image.SetStride(static_cast<int32_t>(stride));
  const auto address = reinterpret_cast<uintptr_t>(memory.As<uint8_t>());
  uint8_t* base =
      memory.As<uint8_t>() + ((kBaseAlignment - address % kBaseAlignment) % kBaseAlignment);
  for (uint32_t p = 0; p < channels; ++p) {
    image.SetPlane(base + p * planeBytes, p);
  }
  return true;
}

} // namespace velor::processing
