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

bool VXImage::AllocateInBlock(const VXBuffer2DInfo& description, std::unique_ptr<uint8_t[]> block,
                              size_t blockSize)
{
  Release();
  AssignDescription(description);
  // The size Allocate asks its memory for: the memory keeps a block of exactly that size.
  const uint64_t alignment = kDefaultAlignment;
  const uint64_t width = GetWidth() > 0 ? static_cast<uint64_t>(GetWidth()) : 0;
  const uint64_t height = GetHeight() > 0 ? static_cast<uint64_t>(GetHeight()) : 0;
  const uint64_t stride = (width * (GetContainerBits() / 8) + alignment - 1) & ~(alignment - 1);
  const uint64_t needed = stride * height * GetChannels() + alignment - 1;
  if (block && needed <= blockSize && needed <= UINT32_MAX) {
    memory_.Adopt(block, static_cast<uint32_t>(needed));
  }
  return Allocate(0u);
}

bool VXImage::Load(const std::string& path, int32_t flags)
{
  return Load(path, nullptr, nullptr, flags);
}
