#include "foundations/imaging/VXMemory.h"

#include <new>
#include <utility>

VXMemory::~VXMemory() = default;

bool VXMemory::Free()
{
  block_.reset();
  size_ = 0;
  return true;
}

uint8_t* VXMemory::Resize(uint32_t size)
{
  if (size == size_ && block_) {
    return block_.get();
  }
  Free();
  if (size == 0) {
    return nullptr;
  }
  block_.reset(new (std::nothrow) uint8_t[size]);
  if (block_) {
    size_ = size;
  }
  return block_.get();
}

bool VXMemory::Adopt(std::unique_ptr<uint8_t[]>& block, uint32_t size)
{
  if (!block || size == 0) {
    return false;
  }
  block_ = std::move(block);
  size_ = size;
  return true;
}
