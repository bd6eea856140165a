#pragma once

#include <cstdint>

#include "foundations/imaging/LargeBlockCache.h"

// An owned block: from the heap below a megabyte, from the process-wide cache of large blocks
// (velor::imaging::LargeBlockCache) above, so that the planes of one image after another find
// their pages already mapped.
class VXMemory
{
public:
  VXMemory() = default;
  virtual ~VXMemory();

  VXMemory(const VXMemory&) = delete;
  VXMemory& operator=(const VXMemory&) = delete;

  // Releases the block; always true.
  bool Free();
  // A block of size bytes (contents not initialised); the current block stays when the size is
  // unchanged. Returns the block, null for size 0 or when memory is short.
  uint8_t* Resize(uint32_t size);

  uint8_t* GetBlock() const { return block_; }
  uint32_t GetSize() const { return size_; }

private:
  uint8_t* block_ = nullptr;
  uint32_t size_ = 0;
  velor::imaging::LargeBlockCache::Block mapped_; // empty for a heap block
};
