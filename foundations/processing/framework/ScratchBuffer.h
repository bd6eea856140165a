#pragma once

#include <cstddef>
#include <memory>

namespace velor::processing {

// Uninitialised scratch storage for the large working planes of a filter. Blocks of a megabyte
// and more come from a per-thread cache of the blocks that earlier buffers of the same thread
// released: fresh memory from the system costs a page fault per page on its first touch, which
// on images of tens of megabytes outweighs the filtering itself. The cache keeps at most
// kCachedBytes; a block that does not fit in it is freed.
class ScratchBuffer
{
public:
  static constexpr size_t kCachedBytes = size_t{256} << 20;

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
    return reinterpret_cast<T*>(block_.get());
  }

  // The blocks cached for the calling thread, in bytes.
  static size_t CachedBytes();

private:
  void Release();

  std::unique_ptr<std::byte[]> block_;
  size_t size_ = 0;
};

} // namespace velor::processing
