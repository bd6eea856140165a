#pragma once

#include <cstddef>

#include "foundations/imaging/LargeBlockCache.h"

namespace velor::processing {

// Uninitialised scratch storage for the large working planes of a filter. Blocks of a megabyte
// and more come from the process-wide cache of large blocks (imaging::LargeBlockCache), which
// the image planes share: fresh memory from the system costs a page fault per page on its first
// touch, which on images of tens of megabytes outweighs the filtering itself. Smaller blocks
// come from the heap.
class ScratchBuffer
{
public:
  static constexpr size_t kCachedBytes = imaging::LargeBlockCache::kCachedBytes;

  ScratchBuffer() = default;
  ~ScratchBuffer();

  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  // Storage for at least bytes bytes, not cleared; what the buffer held before is released.
  // False when the memory cannot be had.
  bool Reserve(size_t bytes);

  template <class T>
  T* As() const
  {
    return reinterpret_cast<T*>(block_);
  }

  // The large blocks cached for later requests (of any thread), in bytes.
  static size_t CachedBytes();

private:
  void Release();

  std::byte* block_ = nullptr;
  imaging::LargeBlockCache::Block mapped_; // empty for a heap block
};

} // namespace velor::processing
