#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundations/processing/filters/CMemBlock.h"

namespace velor::processing {

// A two-dimensional array reached through a table of row pointers. One storage block holds the
// row table and, unless the rows live elsewhere, the rows themselves.
template <class T>
class C2DArr
{
public:
  C2DArr() = default;
  // Wraps existing rows; with copyRowTable the row pointers are copied into an owned block.
  C2DArr(T** rows, int32_t width, int32_t height, bool copyRowTable)
  {
    if (rows == nullptr || width <= 0 || height <= 0) {
      return;
    }
    if (!copyRowTable) {
      rowTable_ = rows;
    } else {
      if (!AllocateBlock(static_cast<size_t>(height) * sizeof(T*))) {
        return;
      }
      std::copy(rows, rows + height, rowTable_);
    }
    width_ = width;
    height_ = height;
  }
  virtual ~C2DArr() = default;

  C2DArr(const C2DArr&) = delete;
  C2DArr& operator=(const C2DArr&) = delete;

  virtual void Clear()
  {
    storage_.reset();
    rowTable_ = nullptr;
    width_ = 0;
    height_ = 0;
    owned_ = false;
  }
  // Rows of ceil(width x sizeof(T) / rowAlignment) x rowAlignment bytes; with rows given, the
  // rows start there instead of in the block.
  virtual bool Allocate(int32_t width, int32_t height, int32_t rowAlignment, T* rows)
  {
    Clear();
    if (width <= 0 || height <= 0 || rowAlignment <= 0) {
      return false;
    }
    const size_t align = static_cast<size_t>(rowAlignment);
    const size_t rowBytes = (static_cast<size_t>(width) * sizeof(T) + align - 1) / align * align;
    const size_t tableBytes = static_cast<size_t>(height) * sizeof(T*);
    const size_t rowsBytes = rows == nullptr ? static_cast<size_t>(height) * rowBytes : 0;
    if (!AllocateBlock(tableBytes + rowsBytes)) {
      Clear();
      return false;
    }
    auto* first = rows != nullptr ? reinterpret_cast<uint8_t*>(rows)
                                  : reinterpret_cast<uint8_t*>(storage_->Data()) + tableBytes;
    for (int32_t i = 0; i < height; ++i) {
      rowTable_[i] = reinterpret_cast<T*>(first + static_cast<size_t>(i) * rowBytes);
    }
    width_ = width;
    height_ = height;
    return true;
  }
  virtual bool IsAllocated() const { return rowTable_ != nullptr; }
  // Copies width elements of each row from the same row of other (at least as large).
  virtual bool CopyFrom(const C2DArr& other)
  {
    if (!IsAllocated() || !other.IsAllocated() || other.width_ < width_ ||
        other.height_ < height_) {
      return false;
    }
    for (int32_t i = 0; i < height_; ++i) {
      std::memmove(rowTable_[i], other.rowTable_[i], static_cast<size_t>(width_) * sizeof(T));
    }
    return true;
  }
  // Columns x .. right - 1 and rows y .. bottom - 1, sharing the rows, or an independent copy.
  virtual std::unique_ptr<C2DArr> CreateSubArray(int32_t x, int32_t y, int32_t right,
                                                 int32_t bottom, bool copy) const
  {
    if (!IsAllocated() || x < 0 || y < 0 || right > width_ || bottom > height_ || right <= x ||
        bottom <= y) {
      return nullptr;
    }
    std::unique_ptr<C2DArr> sub(new (std::nothrow) C2DArr());
    if (!sub) {
      return nullptr;
    }
    const int32_t w = right - x;
    const int32_t h = bottom - y;
    if (copy) {
      if (!sub->Allocate(w, h, 1, nullptr)) {
        return nullptr;
      }
      for (int32_t i = 0; i < h; ++i) {
        std::memmove(sub->rowTable_[i], rowTable_[y + i] + x, static_cast<size_t>(w) * sizeof(T));
      }
      return sub;
    }
    if (!sub->AllocateBlock(static_cast<size_t>(h) * sizeof(T*))) {
      return nullptr;
    }
    for (int32_t i = 0; i < h; ++i) {
      sub->rowTable_[i] = rowTable_[y + i] + x;
    }
    sub->width_ = w;
    sub->height_ = h;
    return sub;
  }

  T* Row(int32_t i) const { return rowTable_[i]; }
  T** Rows() const { return rowTable_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

private:
  bool AllocateBlock(size_t bytes)
  {
    storage_.reset(new (std::nothrow) CMemBlock<unsigned char>());
    if (!storage_ || !storage_->Allocate(bytes)) {
      storage_.reset();
      return false;
    }
    rowTable_ = reinterpret_cast<T**>(storage_->Data());
    owned_ = true;
    return true;
  }

  std::unique_ptr<CMemBlock<unsigned char>> storage_;
  T** rowTable_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool owned_ = false;
};

} // namespace velor::processing
