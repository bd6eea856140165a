// A growable byte buffer that always keeps four zero bytes behind its data, so that text read
// from files or elements can be used as terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

class SmartBuffer
{
public:
  // Bytes kept zero behind the data.
  static constexpr size_t TerminatorSize = 4;
  // No block goes beyond what an array may span: the terminator then fits without wrapping.
  static constexpr size_t MaxSize = (SIZE_MAX >> 1) - TerminatorSize;
  // The largest size a buffer takes here: MaxSize, and no more than the machine's memory (a
  // larger request comes from a malformed length and is refused before allocating).
  static size_t GetSizeLimit();

  SmartBuffer() = default;
  explicit SmartBuffer(const size_t& size);
  SmartBuffer(const SmartBuffer&) = delete;
  // Copies the pointer, capacity and size: both then refer to one block and the caller detaches
  // one of them before either goes.
  SmartBuffer& operator=(const SmartBuffer& other);
  virtual ~SmartBuffer();

  // The data of a block of at least size bytes; contents are kept only when the block stays.
  // Size 0 changes nothing. Null when the size does not fit or the allocation fails (the buffer
  // is then empty).
  virtual uint8_t* Resize(const size_t& size);
  // Forgets the block without freeing it; the caller owns it (delete[]).
  virtual void Detach();
  virtual size_t GetSize() const { return size_; }
  // Size 0, block and capacity kept.
  virtual void Reset() { size_ = 0; }
  // The whole file followed by four zero bytes; false (and an empty buffer) on any failure.
  virtual bool LoadFile(const std::string& path);

  uint8_t* GetData() const { return data_; }
  size_t GetCapacity() const { return capacity_; }

private:
  void Free();

  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

} // namespace VemraDental::DataModule
