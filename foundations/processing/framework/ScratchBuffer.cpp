/*
 * Holds one block at a time, chosen by size from the heap or the large-block cache, and returns it
 * to where it came from.
 */
#include "foundations/processing/framework/ScratchBuffer.h"

#include <new>

namespace velor::processing {

using imaging::LargeBlockCache;

ScratchBuffer::~ScratchBuffer()
{
  Release();
}

bool ScratchBuffer::Reserve(size_t bytes)
{
  Release();
  if (bytes == 0) {
    return true;
  }
  if (bytes >= LargeBlockCache::kSmallestBlock) {
    mapped_ = LargeBlockCache::Take(bytes);
    block_ = mapped_.data;
  } else {
    block_ = new (std::nothrow) std::byte[bytes];
  }
  return block_ != nullptr;
}

void ScratchBuffer::Release()
{
  // mapped_ tells the two origins apart; delete[] on a cached block would be undefined.
  if (mapped_.data != nullptr) {
    LargeBlockCache::Give(mapped_);
  } else {
    delete[] block_;
  }
  block_ = nullptr;
  mapped_ = {};
}

size_t ScratchBuffer::CachedBytes()
{
  return LargeBlockCache::CachedBytes();
}

} // namespace velor::processing
