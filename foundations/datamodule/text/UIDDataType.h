// The value of UID attributes: a text whose default is a UID generated at construction.
#pragma once

#include <string>

#include "foundations/datamodule/values/StringDataType.h"

namespace VemraDental::DataModule {
class UIDDataType : public StringDataType
{
public:
  UIDDataType();
  UIDDataType(const int& kind, const std::string& suffix);
  UIDDataType(const std::string& text);
  UIDDataType(const UIDDataType& other) = default;
  UIDDataType& operator=(const UIDDataType& other) = default;

  // A new default from the generator; the value returns to it and is null.
  void Generate(const int& kind, const std::string& suffix);
};
} // namespace VemraDental::DataModule
