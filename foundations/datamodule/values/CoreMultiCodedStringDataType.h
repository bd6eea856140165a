#pragma once

#include "foundations/datamodule/values/CoreMultiDataType.h"

namespace VemraDental::DataModule {

template <typename T, typename I>
class CoreMultiCodedStringDataType : public CoreMultiDataType<T, I>
{
public:
  using CoreMultiDataType<T, I>::CoreMultiDataType;

  // Null elements and trailing gaps write nothing; a gap before a written element is an empty
  // position, so parsing the text puts every element back under its index.
  virtual std::string ToString(const std::string& separator) const
  {
    std::string result;
    uint32_t previous = 0;
    uint32_t ordinal = 0;
    for (const auto& [index, element] : this->elements_) {
      const uint32_t k = this->Position(index, ordinal++);
      if (element.IsNull())
        continue;
      this->AppendSeparators(result, separator, previous, k);
      result += MultiValueElementText(element);
      previous = k;
    }
    return result;
  }
};

} // namespace VemraDental::DataModule
