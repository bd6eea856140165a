#pragma once

#include <cstdint>
#include <memory>

// An owned heap block.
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

  uint8_t* GetBlock() const { return block_.get(); }
  uint32_t GetSize() const { return size_; }

private:
  std::unique_ptr<uint8_t[]> block_;
  uint32_t size_ = 0;
};
