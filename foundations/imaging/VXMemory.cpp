/*
 * Owns one byte block, taken from LargeBlockCache or the heap depending on size; a set
 * mapped_.data tells Free which of the two gets it back.
 */
#include "foundations/imaging/VXMemory.h"

#include <new>

using velor::imaging::LargeBlockCache;

VXMemory::~VXMemory()
{
  Free();
}

bool VXMemory::Free()
{
  if (mapped_.data != nullptr) {
    LargeBlockCache::Give(mapped_);
  } else {
    delete[] block_;
  }
  block_ = nullptr;
  size_ = 0;
  mapped_ = {};
  return true;
}

uint8_t* VXMemory::Resize(uint32_t size)
{
  // An equal size keeps the block with its old contents; otherwise the contents are lost.
  if (size == size_ && block_ != nullptr) {
    return block_;
  }
  Free();
  if (size == 0) {
    return nullptr;
  }
  if (size >= LargeBlockCache::kSmallestBlock) {
    mapped_ = LargeBlockCache::Take(size);
    block_ = reinterpret_cast<uint8_t*>(mapped_.data);
  } else {
    block_ = new (std::nothrow) uint8_t[size];
  }
  if (block_ != nullptr) {
    size_ = size;
  }
  return block_;
}
