#include "foundations/processing/framework/ScratchBuffer.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace velor::processing {

namespace {

// Below this a block is taken from and given back to the allocator directly.
constexpr size_t kSmallestCached = size_t{1} << 20;

struct CachedBlock
{
  std::unique_ptr<std::byte[]> block;
  size_t size = 0;
};

struct BlockCache
{
  std::vector<CachedBlock> blocks;
  size_t bytes = 0;
};

BlockCache& ThreadCache()
{
  thread_local BlockCache cache;
  return cache;
}

} // namespace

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
  if (bytes >= kSmallestCached) {
    // The smallest cached block that holds the request without wasting more than its size.
    BlockCache& cache = ThreadCache();
    auto best = cache.blocks.end();
    for (auto it = cache.blocks.begin(); it != cache.blocks.end(); ++it) {
      if (it->size >= bytes && it->size / 2 <= bytes &&
          (best == cache.blocks.end() || it->size < best->size)) {
        best = it;
      }
    }
    if (best != cache.blocks.end()) {
      block_ = std::move(best->block);
      size_ = best->size;
      cache.bytes -= size_;
      cache.blocks.erase(best);
      return true;
    }
  }
  block_.reset(new (std::nothrow) std::byte[bytes]);
  if (!block_) {
    return false;
  }
  size_ = bytes;
  return true;
}

void ScratchBuffer::Release()
{
  if (!block_) {
    return;
  }
  if (size_ >= kSmallestCached) {
    BlockCache& cache = ThreadCache();
    try {
      cache.blocks.push_back({std::move(block_), size_});
      cache.bytes += size_;
    } catch (const std::bad_alloc&) {
      // The block is freed with the handle below.
    }
    // The oldest blocks go first while the cache holds too much.
    while (cache.bytes > kCachedBytes && !cache.blocks.empty()) {
      cache.bytes -= cache.blocks.front().size;
      cache.blocks.erase(cache.blocks.begin());
    }
  }
  block_.reset();
  size_ = 0;
}

size_t ScratchBuffer::CachedBytes()
{
  return ThreadCache().bytes;
}

} // namespace velor::processing
