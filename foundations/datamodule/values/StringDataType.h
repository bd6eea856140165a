// Text attribute values (8-bit text); the base of the character-set aware texts and the UIDs.
#pragma once

#include "foundations/datamodule/values/CoreDataType.h"

#include <cstddef>
#include <string>

namespace VemraDental::DataModule {

template <typename T>
class BasicDataType : public CoreDataType<T>
{
public:
  BasicDataType() = default;
  BasicDataType(const T& v) : CoreDataType<T>(v) {}
};

class StringDataType : public BasicDataType<std::string>
{
public:
  StringDataType() = default;
  StringDataType(const std::string& text) : BasicDataType<std::string>(text) {}
  StringDataType(const char* text) : BasicDataType<std::string>(std::string(text)) {}
  StringDataType(const StringDataType& other) = default;
  StringDataType& operator=(const StringDataType& other) = default;

  std::string ToString() const override { return value_; }
  std::string ToDescription() const override { return "'" + value_ + "'"; }
  // While null the length is the default's.
  virtual size_t GetLength() const { return null_ ? default_.size() : value_.size(); }
  virtual bool IsEmpty() const { return GetLength() == 0; }

  StringDataType& SetValue(const std::string& text)
  {
    BasicDataType<std::string>::SetValue(text);
    return *this;
  }
  // Takes the other's value and flags unless it is null.
  void MergeFrom(const StringDataType& other);
  bool Equals(const std::string& text) const { return !null_ && value_ == text; }
  bool operator==(const StringDataType& other) const
  {
    return !null_ && !other.null_ && value_ == other.value_;
  }
  const char* GetCString() const { return value_.c_str(); }

protected:
  void OnClear() override { value_.clear(); }
};

} // namespace VemraDental::DataModule
