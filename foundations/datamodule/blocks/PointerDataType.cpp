/*
 * Shares one byte block among several values by counting references. Each value adds a reference
 * through Share and drops it through Release, and whoever drops the last one deletes the block.
 * Size and flags belong to each value, not to the block, so changing them in one copy leaves the
 * others as they were.
 */
#include "foundations/datamodule/blocks/PointerDataType.h"

#include "foundations/core/StringUtils.h"
#include "foundations/datamodule/blocks/SmartBuffer.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace velor::core;

namespace VemraDental::DataModule {

PointerDataType::PointerDataType() : block_(new RefCountedPointer())
{
}

PointerDataType::PointerDataType(const PointerDataType& other)
{
  Share(other);
}

PointerDataType& PointerDataType::operator=(const PointerDataType& other)
{
  if (this == &other)
    return *this;
  // If both values already share a block, the other's reference keeps it alive through this
  // release.
  Release();
  Share(other);
  return *this;
}

PointerDataType::~PointerDataType()
{
  Release();
}

// Overwrites block_ without releasing it, so the caller must hold no block at this point.
void PointerDataType::Share(const PointerDataType& other)
{
  block_ = other.block_;
  if (block_ != nullptr)
    block_->AddRef();
  present_ = other.present_;
  size_ = other.size_;
  attached_ = other.attached_;
  word_ = other.word_;
}

// Size and flags keep their old values; Reset and AttachBuffer set them anew.
void PointerDataType::Release()
{
  if (block_ == nullptr)
    return;
  if (block_->Release() == 0)
    delete block_;
  block_ = nullptr;
}

void PointerDataType::Reset()
{
  Release();
  block_ = new RefCountedPointer();
  present_ = false;
  size_ = 0;
  attached_ = false;
  word_ = false;
}

// Leaves the size at 0, so the caller follows with SetSize or uses SetData.
void PointerDataType::AttachBuffer(uint8_t* data)
{
  Release();
  block_ = new RefCountedPointer(data);
  present_ = false;
  size_ = 0;
  attached_ = true;
  word_ = false;
}

void PointerDataType::SetData(uint8_t* data, uint32_t size)
{
  AttachBuffer(data);
  size_ = size;
}

void PointerDataType::AssignBytes(const std::string& bytes)
{
  Release();
  uint8_t* data = nullptr;
  // A value's size is 32-bit: longer texts are refused as if empty.
  if (!bytes.empty() && bytes.size() <= UINT32_MAX) {
    SmartBuffer buffer(bytes.size());
    data = buffer.GetData();
    if (data != nullptr) {
      std::memcpy(data, bytes.data(), bytes.size());
      // The array passes to the block made by AttachBuffer below, so the buffer has to let go of
      // it first.
      buffer.Detach();
    }
  }
  AttachBuffer(data);
  size_ = data == nullptr ? 0 : static_cast<uint32_t>(bytes.size());
}

std::string PointerDataType::GetBytes() const
{
  const uint8_t* data = GetData();
  if (data == nullptr)
    return std::string();
  // Copies size_ bytes, zeros included; SetSize does not touch the block, so the size must not
  // exceed the array.
  return std::string(reinterpret_cast<const char*>(data), size_);
}

// The setting lives in the shared block and so applies to every value that shares it.
void PointerDataType::SetOwnsData(bool owns)
{
  if (block_ != nullptr)
    block_->SetOwnsData(owns);
}

std::string PointerDataType::Dump(int32_t lines, const std::string& indent) const
{
  const uint8_t* data = GetData();
  char address[32];
  std::snprintf(address, sizeof(address), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)));
  std::string result = std::to_string(size_) + " bytes @ 0x" + address;
  if (size_ == 0 || data == nullptr)
    return result;
  result += lines == 1 ? " : " : " :\n" + indent;
  // The line formatter is given a signed count, so larger sizes are capped.
  const int32_t count = size_ > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size_);
  for (int32_t i = 0; i < lines; ++i) {
    if (i > 0)
      result += "\n" + indent;
    result += FormatHexDumpLine(i, data, count, std::string());
  }
  return result;
}

} // namespace VemraDental::DataModule
