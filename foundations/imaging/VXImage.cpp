/*
 * Sends the short Load to the overload with a callback, passing none, and releases the planes on
 * destruction.
 */
#include "foundations/imaging/VXImage.h"

VXImage::VXImage() = default;

VXImage::VXImage(int32_t width, int32_t height, uint32_t channels, uint32_t bits)
    : VXImageMemory(width, height, channels, bits)
{
}

VXImage::~VXImage()
{
  Release();
}

bool VXImage::Load(const std::string& path, int32_t flags)
{
  return Load(path, nullptr, nullptr, flags);
}
