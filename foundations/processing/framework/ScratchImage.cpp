#include "foundations/processing/framework/ScratchImage.h"

#include <cstdint>

namespace velor::processing {

namespace {

// Rows start on this boundary, as in the imaging library's own images.
constexpr uint64_t kRowAlignment = 32;

} // namespace

bool ScratchImage::AllocateAs(const VXBuffer2DInfo& description)
{
  ClearPlanes(0);
  AssignDescription(description);
  const uint32_t channels = GetChannels();
  if (channels < 1 || channels > kMaxPlanes || GetWidth() <= 0 || GetHeight() <= 0) {
    return false;
  }
  const uint64_t rowBytes = static_cast<uint64_t>(GetWidth()) * (GetContainerBits() / 8);
  const uint64_t stride = (rowBytes + kRowAlignment - 1) & ~(kRowAlignment - 1);
  const uint64_t planeBytes = stride * static_cast<uint64_t>(GetHeight());
  if (rowBytes == 0 || stride > INT32_MAX || planeBytes * channels > UINT32_MAX ||
      !memory_.Reserve(static_cast<size_t>(planeBytes * channels))) {
    return false;
  }
  SetStride(static_cast<int32_t>(stride));
  for (uint32_t p = 0; p < channels; ++p) {
    SetPlane(memory_.As<uint8_t>() + p * planeBytes, p);
  }
  return true;
}

} // namespace velor::processing
