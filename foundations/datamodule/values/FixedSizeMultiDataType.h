// Sequence attributes with a fixed number of items (one, here): the items and a present flag.
#pragma once

#include <cstddef>

namespace VemraDental::DataModule {

// Holds N items by value, so they exist from construction on. T must offer Clear(), which the
// destructor calls on each item.
template <typename T, size_t N>
class FixedSizeMultiDataType
{
public:
  FixedSizeMultiDataType() = default;
  FixedSizeMultiDataType(const FixedSizeMultiDataType&) = default;
  FixedSizeMultiDataType& operator=(const FixedSizeMultiDataType&) = default;
  virtual ~FixedSizeMultiDataType()
  {
    for (T& item : items_)
      item.Clear();
  }

  // Empties the items but leaves present_ alone, so an emptied sequence can still count as
  // present.
  void Clear()
  {
    for (T& item : items_)
      item.Clear();
  }
  // The index is not checked; i must be below N.
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  bool IsPresent() const { return present_; }
  void SetPresent(bool b) { present_ = b; }

  T items_[N];
  bool present_ = false;
};

// With one item, the sequence is null exactly when that item is.
template <typename T>
class SingleSequenceItemDataType : public FixedSizeMultiDataType<T, 1>
{
public:
  bool IsNull() const { return this->items_[0].IsNull(); }
  T& GetItem() { return this->items_[0]; }
  const T& GetItem() const { return this->items_[0]; }
};

} // namespace VemraDental::DataModule
