// The private key-to-bytes entries of a presentation state, ordered by key.
#pragma once

#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

#include <string>

namespace VemraDental::DataModule {

class CustomDataMap : public CoreMultiDataType<PointerDataType, std::string>
{
public:
  using CoreMultiDataType<PointerDataType, std::string>::CoreMultiDataType;
  using CoreMultiDataType<PointerDataType, std::string>::GetFirst;
  using CoreMultiDataType<PointerDataType, std::string>::GetNext;

  // Each entry as "[key] [dump]", the dump of a null value left out.
  std::string ToDescription(const std::string& separator) const override;

  // Enumeration with the keys; value and key are reset first, false at the end.
  bool GetFirst(std::string& key, PointerDataType& value);
  bool GetNext(std::string& key, PointerDataType& value);
};

} // namespace VemraDental::DataModule
