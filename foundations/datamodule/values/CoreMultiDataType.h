// Multi-valued attributes: an ordered map from a position (an unsigned index or an index
// enumeration) to an element. A missing index is an empty position in the DICOM value.
#pragma once

#include "foundations/datamodule/values/MultiValueElement.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace VemraDental::DataModule {

template <typename T, typename I>
class CoreMultiDataType
{
public:
  using ElementType = T;
  using IndexType = I;
  using Map = std::map<I, T>;

  CoreMultiDataType() : cursor_(elements_.end()) {}
  CoreMultiDataType(const CoreMultiDataType& other)
      : elements_(other.elements_), cursor_(elements_.end()), present_(other.present_)
  {
  }
  // The present flag stays this value's own.
  CoreMultiDataType& operator=(const CoreMultiDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    for (const auto& [index, element] : other.elements_)
      (*this)[index] = element;
    cursor_ = elements_.end();
    return *this;
  }
  virtual ~CoreMultiDataType() { ClearElements(); }

  virtual void Clear() { ClearElements(); }

  // Every position up to the last index, gaps and null elements as empty positions.
  virtual std::string ToDescription(const std::string& separator) const
  {
    std::string result;
    uint32_t previous = 0;
    uint32_t ordinal = 0;
    for (const auto& [index, element] : elements_) {
      const uint32_t k = Position(index, ordinal++);
      AppendSeparators(result, separator, previous, k);
      if (!element.IsNull())
        result += MultiValueElementDescription(element);
      previous = k;
    }
    return result;
  }

  // Reading or writing a position: an absent index gets a null element first.
  T& operator[](const I& index) { return InsertNullElement(index); }
  T& InsertNullElement(const I& index) { return elements_.try_emplace(index).first->second; }
  // Reading without inserting: an absent index gives one shared null element.
  const T& GetValueAt(const I& index) const
  {
    const auto found = elements_.find(index);
    if (found != elements_.end())
      return found->second;
    static const T nullElement;
    return nullElement;
  }

  bool IsNull() const
  {
    for (const auto& entry : elements_)
      if (!entry.second.IsNull())
        return false;
    return true;
  }
  bool IsPresent() const { return present_; }
  void SetPresent(bool b) { present_ = b; }

  bool GetFirst(T& out)
  {
    out.Clear();
    cursor_ = elements_.begin();
    return GetNext(out);
  }
  bool GetNext(T& out)
  {
    out.Clear();
    if (cursor_ == elements_.end())
      return false;
    out = cursor_->second;
    ++cursor_;
    return true;
  }

  size_t GetCount() const { return elements_.size(); }
  bool Contains(const I& index) const { return elements_.count(index) != 0; }
  const Map& GetElements() const { return elements_; }

protected:
  // The position in the DICOM value of an unsigned or enumerated index.
  static uint32_t Position(const I& index) { return static_cast<uint32_t>(index); }
  // The same for any index; maps keyed by text (custom data) have no gaps.
  static uint32_t Position(const I& index, uint32_t ordinal)
  {
    if constexpr (std::is_integral_v<I> || std::is_enum_v<I>)
      return static_cast<uint32_t>(index);
    else
      return ordinal;
  }

  // The separators that bring the text from position previous to position k.
  static void AppendSeparators(std::string& text, const std::string& separator, uint32_t previous,
                               uint32_t k)
  {
    for (uint32_t i = previous; i < k; ++i)
      text += separator;
  }

  void ClearElements()
  {
    for (auto& entry : elements_)
      entry.second.Clear();
    elements_.clear();
    cursor_ = elements_.end();
  }

  Map elements_;
  typename Map::iterator cursor_;
  bool present_ = false;
};

} // namespace VemraDental::DataModule
