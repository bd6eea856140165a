/*
 * Holds one heap block with its capacity and used size, grows it on request and fills it from a
 * file. Resize is where a block is allocated: it reuses the present one when that is large enough,
 * and LoadFile goes through it, so the zero terminator is in place before the bytes are read. Free
 * and Detach both leave an empty buffer, but only Free releases the block.
 */
#include "foundations/datamodule/blocks/SmartBuffer.h"

#include "foundations/core/FileUtils.h"

#include <cstring>
#include <fstream>
#include <new>

#include <unistd.h>

using namespace velor::core;

namespace VemraDental::DataModule {

size_t SmartBuffer::GetSizeLimit()
{
  static const size_t limit = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
      return MaxSize;
    // Multiplied in 64 bits: 1048576 pages of 4096 bytes make 4294967296, which a 32-bit long
    // cannot hold.
    const unsigned long long memory =
        static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    return memory < MaxSize ? static_cast<size_t>(memory) : MaxSize;
  }();
  return limit;
}

SmartBuffer::SmartBuffer(const size_t& size)
{
  if (size != 0)
    Resize(size);
}

SmartBuffer& SmartBuffer::operator=(const SmartBuffer& other)
{
  data_ = other.data_;
  capacity_ = other.capacity_;
  size_ = other.size_;
  return *this;
}

SmartBuffer::~SmartBuffer()
{
  Free();
}

void SmartBuffer::Free()
{
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

uint8_t* SmartBuffer::Resize(const size_t& size)
{
  if (size == 0)
    return data_;
  if (size > GetSizeLimit()) {
    Free();
    return nullptr;
  }
  const size_t needed = size + TerminatorSize;
  if (capacity_ < needed) {
    Free();
    data_ = new (std::nothrow) uint8_t[needed];
    if (data_ == nullptr)
      return nullptr;
    capacity_ = needed;
  }
  // Zeroed behind the new size even when the block is kept: Resize(10) allocates 14 bytes, and a
  // following Resize(6) clears bytes 6 to 9.
  std::memset(data_ + size, 0, TerminatorSize);
  size_ = size;
  return data_;
}

void SmartBuffer::Detach()
{
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

bool SmartBuffer::LoadFile(const std::string& path)
{
  Free();
  std::ifstream file(Utf8ToNativePath(path), std::ios::binary | std::ios::ate);
  if (!file.is_open())
    return false;
  // The file was opened at its end, so the position is its size; -1 from a failed tellg and 0 from
  // an empty file are both refused below.
  const std::streamoff end = file.tellg();
  // A size the buffer cannot hold is refused rather than cut.
  if (end <= 0 || static_cast<unsigned long long>(end) > GetSizeLimit())
    return false;
  file.seekg(0, std::ios::beg);
  if (!file.good())
    return false;
  const size_t size = static_cast<size_t>(end);
  uint8_t* data = Resize(size);
  if (data == nullptr)
    return false;
  file.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(size));
  if (file.fail() || file.bad() || static_cast<size_t>(file.gcount()) != size) {
    Free();
    return false;
  }
  return true;
}

} // namespace VemraDental::DataModule
