// The attribute value that refers to a shared byte block (pixel planes, LUT data, private
// bytes): copies share the block, only AssignBytes copies bytes.
#pragma once

#include "foundations/datamodule/blocks/RefCountedPointer.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

class PointerDataType
{
public:
  PointerDataType();
  PointerDataType(const PointerDataType& other);
  PointerDataType& operator=(const PointerDataType& other);
  virtual ~PointerDataType();

  // The size, the address and up to lines hex lines of the bytes.
  virtual std::string Dump(int32_t lines, const std::string& indent) const;
  // Drops this value's reference; the block goes with its last reference.
  virtual void Release();

  // A new empty block; flags and size cleared.
  void Reset();
  // The containers clear their elements this way.
  void Clear() { Reset(); }
  // Takes a caller's array (freed with delete[] by the last reference).
  void AttachBuffer(uint8_t* data);
  void SetData(uint8_t* data, uint32_t size);
  // A copy of the text's bytes; the empty text gives a null value.
  void AssignBytes(const std::string& bytes);

  uint8_t* GetData() const { return block_ == nullptr ? nullptr : block_->GetData(); }
  std::string GetBytes() const;
  uint32_t GetSize() const { return size_; }
  void SetSize(uint32_t size) { size_ = size; }
  bool IsNull() const { return GetData() == nullptr; }
  bool IsPresent() const { return present_; }
  void SetPresent(bool b) { present_ = b; }
  bool IsAttached() const { return attached_; }
  bool IsWordData() const { return word_; }
  void SetWordData(bool b) { word_ = b; }
  void SetOwnsData(bool owns);
  // The number of values sharing the block (0 without one).
  int32_t GetShareCount() const { return block_ == nullptr ? 0 : block_->GetCount(); }
  const RefCountedPointer* GetBlock() const { return block_; }
  std::string ToDescription() const { return Dump(1, std::string()); }

private:
  void Share(const PointerDataType& other);

  RefCountedPointer* block_ = nullptr;
  bool present_ = false;
  uint32_t size_ = 0;
  bool attached_ = false;
  bool word_ = false;
};

} // namespace VemraDental::DataModule
