/*
 * Storage for a run of T with its size and an ownership flag, the base that CArr resizes and
 * C2DArr uses for its row table. Allocate discards the old contents first, so a failure leaves the
 * block empty.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace velor::processing {

// A block of raw storage of T elements, owned or borrowed.
template <class T>
class CMemBlock
{
public:
  explicit CMemBlock(size_t size = 0)
  {
    if (size > 0) {
      Allocate(size);
    }
  }
  virtual ~CMemBlock() = default;

  CMemBlock(const CMemBlock&) = delete;
  CMemBlock& operator=(const CMemBlock&) = delete;

  virtual void Clear()
  {
    storage_.reset();
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
  }
  virtual bool IsAllocated() const { return data_ != nullptr; }
  virtual bool Allocate(size_t size)
  {
    Clear();
    // The trailing parentheses zero numeric elements. A size of 0 still yields a non-null pointer,
    // so IsAllocated is then true.
    storage_.reset(new (std::nothrow) T[size]());
    if (!storage_) {
      return false;
    }
    data_ = storage_.get();
    size_ = size;
    owned_ = true;
    return true;
  }

  T* Data() const { return data_; }
  size_t Size() const { return size_; }
  bool IsOwned() const { return owned_; }

protected:
  std::unique_ptr<T[]> storage_;
  T* data_ = nullptr;
  size_t size_ = 0;
  bool owned_ = false;
};

} // namespace velor::processing
