#include "foundations/imaging/VXMemory.h"

#include <new>

#include "foundations/imaging/LargeBlockCache.h"

using velor::imaging::LargeBlockCache;

VXMemory::~VXMemory()
{
  Free();
}

bool VXMemory::Free()
{
  if (mapped_ != 0) {
    LargeBlockCache::Give({reinterpret_cast<std::byte*>(block_), mapped_});
  } else {
    delete[] block_;
  }
  block_ = nullptr;
  size_ = 0;
  mapped_ = 0;
  return true;
}

uint8_t* VXMemory::Resize(uint32_t size)
{
  if (size == size_ && block_ != nullptr) {
    return block_;
  }
  Free();
  if (size == 0) {
    return nullptr;
  }
  if (size >= LargeBlockCache::kSmallestBlock) {
    const LargeBlockCache::Block block = LargeBlockCache::Take(size);
    block_ = reinterpret_cast<uint8_t*>(block.data);
    mapped_ = block.bytes;
  } else {
    block_ = new (std::nothrow) uint8_t[size];
  }
  if (block_ != nullptr) {
    size_ = size;
  }
  return block_;
}
