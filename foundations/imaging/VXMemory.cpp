#include "foundations/imaging/VXMemory.h"

#include <new>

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
