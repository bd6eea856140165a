#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "foundations/processing/filters/CMemBlock.h"

namespace velor::processing {

// A one-dimensional array of T that can be resized keeping its first elements.
template <class T>
class CArr : public CMemBlock<T>
{
public:
  explicit CArr(size_t count = 0) : CMemBlock<T>(count) {}

  // Borrowed data is never reallocated; a failed reallocation keeps the old block.
  virtual bool Resize(size_t count, bool keep)
  {
    if (this->data_ != nullptr && !this->owned_) {
      return false;
    }
    if (count == this->size_) {
      return true;
    }
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[count]());
    if (!fresh) {
      return false;
    }
    if (keep && this->data_ != nullptr) {
      std::copy(this->data_, this->data_ + std::min(this->size_, count), fresh.get());
    }
    this->storage_ = std::move(fresh);
    this->data_ = this->storage_.get();
    this->size_ = count;
    this->owned_ = true;
    return true;
  }

  T& operator[](size_t i) const { return this->data_[i]; }
};

// The numeric scratch array of the pyramid.
template <class T>
class CNumArr : public CArr<T>
{
public:
  explicit CNumArr(size_t count = 0) : CArr<T>(count) {}
};

} // namespace velor::processing
