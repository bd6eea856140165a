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
    const LargeBlockCache::Block block = LargeBlockCache::Take(bytes);
    block_ = block.data;
    mapped_ = block.bytes;
  } else {
    block_ = new (std::nothrow) std::byte[bytes];
  }
  return block_ != nullptr;
}

void ScratchBuffer::Release()
{
  if (mapped_ != 0) {
    LargeBlockCache::Give({block_, mapped_});
  } else {
    delete[] block_;
  }
  block_ = nullptr;
  mapped_ = 0;
}

size_t ScratchBuffer::CachedBytes()
{
  return LargeBlockCache::CachedBytes();
}

} // namespace velor::processing
