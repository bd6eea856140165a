#pragma once

#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"

#include "foundations/core/StringUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VemraDental::DataModule {

// The DICOM value delimiter.
inline constexpr const char* DicomValueSeparator = "\\";

template <typename T, typename I>
class MultiCodedStringDataType : public CoreMultiCodedStringDataType<T, I>
{
public:
  using CoreMultiCodedStringDataType<T, I>::CoreMultiCodedStringDataType;

  // Piece i goes under index i; empty pieces stay gaps. Answers the number of pieces.
  virtual int32_t FromString(const std::string& text, const std::string& separator)
  {
    this->Clear();
    std::vector<std::string> pieces;
    const int32_t count = velor::core::StringSplit(text, separator, pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].empty())
        continue;
      ParseMultiValueElement((*this)[static_cast<I>(i)], pieces[i]);
    }
    return count;
  }
  virtual int32_t FromString(const std::string& text)
  {
    return FromString(text, DicomValueSeparator);
  }
};

} // namespace VemraDental::DataModule
