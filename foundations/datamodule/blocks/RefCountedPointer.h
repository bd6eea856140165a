// The shared holder of one byte block. The count is atomic: the plug-ins' writer thread drops
// its frames while the acquisition thread still holds copies.
#pragma once

#include <atomic>
#include <cstdint>

namespace VemraDental::DataModule {

class RefCountedPointer
{
public:
  RefCountedPointer() = default;
  explicit RefCountedPointer(uint8_t* data) : data_(data) {}
  RefCountedPointer(const RefCountedPointer&) = delete;
  RefCountedPointer& operator=(const RefCountedPointer&) = delete;
  virtual ~RefCountedPointer()
  {
    if (ownsData_ && data_ != nullptr)
      delete[] data_;
  }

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // The new count.
  int32_t Release() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t GetCount() const { return count_.load(std::memory_order_acquire); }
  void SetOwnsData(bool owns) { ownsData_ = owns; }
  bool GetOwnsData() const { return ownsData_; }
  uint8_t* GetData() const { return data_; }

private:
  std::atomic<int32_t> count_{1};
  uint8_t* data_ = nullptr;
  bool ownsData_ = true;
};

} // namespace VemraDental::DataModule
