#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

// A one-dimensional array of T that can be resized keeping its first elements.
template <class T>
class CArr
{
public:
  explicit CArr(size_t count = 0)
  {
    if (count > 0) {
      Allocate(count);
    }
  }
  virtual ~CArr() = default;

  CArr(const CArr&) = delete;
  CArr& operator=(const CArr&) = delete;

  virtual void Clear()
  {
    storage_.reset();
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
  }
  virtual bool IsAllocated() const { return data_ != nullptr; }
  virtual bool Allocate(size_t count)
  {
    Clear();
    storage_.reset(new (std::nothrow) T[count]());
    if (!storage_) {
      return false;
    }
    data_ = storage_.get();
    size_ = count;
    owned_ = true;
    return true;
  }
  // Borrowed data is never reallocated; a failed reallocation keeps the old block.
  virtual bool Resize(size_t count, bool keep)
  {
    if (data_ != nullptr && !owned_) {
      return false;
    }
    if (count == size_) {
      return true;
    }
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[count]());
    if (!fresh) {
      return false;
    }
    if (keep && data_ != nullptr) {
      std::copy(data_, data_ + std::min(size_, count), fresh.get());
    }
    storage_ = std::move(fresh);
    data_ = storage_.get();
    size_ = count;
    owned_ = true;
    return true;
  }

  T* Data() const { return data_; }
  size_t Size() const { return size_; }
  T& operator[](size_t i) const { return data_[i]; }

protected:
  std::unique_ptr<T[]> storage_;
  T* data_ = nullptr;
  size_t size_ = 0;
  bool owned_ = false;
};

// The numeric scratch array of the pyramid.
template <class T>
class CNumArr : public CArr<T>
{
public:
  explicit CNumArr(size_t count = 0) : CArr<T>(count) {}
};
