/*
 * Gives a buffer its own memory: Allocate turns the current description into one block and points
 * each plane into it. The description therefore has to be set first, which AllocateAs and
 * DuplicateInto do themselves. The plane pointers are only good while memory_ keeps its block, so
 * FreePlanes drops both together.
 */
#include "foundations/imaging/VXImageMemory.h"

#include <cstdint>

namespace {
// Rows start on 32-byte boundaries unless a caller asks otherwise; nothing turns this off.
const bool defaultAlignmentOn = true;
} // namespace

VXImageMemory::VXImageMemory() = default;

VXImageMemory::VXImageMemory(int32_t width, int32_t height, uint32_t channels, uint32_t bits)
    : VXBuffer2D(width, height, channels, bits, 0, true)
{
}

VXImageMemory::~VXImageMemory()
{
  FreePlanes();
}

bool VXImageMemory::Allocate(uint32_t alignment)
{
  if (alignment == 0) {
    alignment = defaultAlignmentOn ? kDefaultAlignment : 1;
  }
  // The masks below need a power of two. A refusal here leaves existing planes and stride as they
  // were.
  if (channels_ < 1 || channels_ > kMaxPlanes || width_ <= 0 || height_ <= 0 ||
      (alignment & (alignment - 1)) != 0) {
    return false;
  }
  // Sizes are computed on 64 bits so that an image too large for one 32-bit block is refused
  // instead of wrapping into a short block.
  const uint64_t rowBytes = static_cast<uint64_t>(width_) * (GetContainerBits() / 8);
  // Rounds up to the alignment: 100 bytes at 32 become (100 + 31) with the low five bits cleared,
  // 128.
  const uint64_t stride = (rowBytes + alignment - 1) & ~static_cast<uint64_t>(alignment - 1);
  const uint64_t planeBytes = stride * static_cast<uint64_t>(height_);
  // The extra alignment - 1 bytes leave room to move the start up to an aligned address.
  const uint64_t blockBytes = planeBytes * channels_ + alignment - 1;
  if (stride > INT32_MAX || blockBytes > UINT32_MAX) {
    ClearPlanes(0);
    return false;
  }
  uint8_t* block = memory_.Resize(static_cast<uint32_t>(blockBytes));
  if (block == nullptr) {
    ClearPlanes(0);
    return false;
  }
  stride_ = static_cast<int32_t>(stride);
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  // A block at address 1010 with alignment 32 gives 1024, so the first plane starts 14 bytes in.
  const uintptr_t aligned = (address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  uint8_t* base = block + (aligned - address);
  for (uint32_t p = 0; p < channels_; ++p) {
    planes_[p] = base + p * planeBytes;
  }
  return true;
}

bool VXImageMemory::AllocateAs(const VXBuffer2DInfo& description, uint32_t alignment)
{
  // Clears this image's own description, so the argument must not be this image.
  Release();
  AssignDescription(description);
  return Allocate(alignment);
}

bool VXImageMemory::Allocate(int32_t width, int32_t height, uint32_t channels, uint32_t bits,
                             uint32_t alignment)
{
  return AllocateAs(VXBuffer2DInfo(width, height, channels, bits, true), alignment);
}

bool VXImageMemory::FreePlanes()
{
  const bool freed = memory_.Free();
  ClearPlanes(0);
  // With 0 channels IsValid is false, and Allocate refuses until a description is assigned again.
  channels_ = 0;
  return freed;
}

bool VXImageMemory::Release()
{
  const bool freed = FreePlanes();
  width_ = 0;
  height_ = 0;
  bits_ = 0;
  return freed;
}

// Declared by VXBuffer2D; defined here, beside the class it fills.
bool VXBuffer2D::DuplicateInto(VXImageMemory& destination, uint32_t alignment) const
{
  if (static_cast<const VXBuffer2D*>(&destination) == this) {
    return true;
  }
  // Frees the old block before copying, so this buffer must not be a view on the destination's
  // memory.
  destination.FreePlanes();
  destination.AssignDescription(*this);
  if (!destination.Allocate(alignment)) {
    return false;
  }
  if (!CopyTo(destination)) {
    destination.FreePlanes();
    return false;
  }
  return true;
}
