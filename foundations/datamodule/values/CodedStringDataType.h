// An attribute whose DICOM form is a code string from a vocabulary. The code exactly as read is
// kept beside the value, so a code the vocabulary does not know is written back unchanged.
#pragma once

#include "foundations/datamodule/values/CodedHolder.h"
#include "foundations/datamodule/values/CoreDataType.h"

#include <string>
#include <type_traits>

namespace VemraDental::DataModule {

template <typename E>
class CodedStringDataType : public CoreDataType<E>
{
public:
  // The value of a new or cleared attribute: the vocabulary's default (false for yes/no values).
  static constexpr E DefaultValue()
  {
    if constexpr (std::is_enum_v<E>)
      return CodedHolder<E>::Default;
    else
      return E{};
  }

  CodedStringDataType() : CoreDataType<E>(DefaultValue(), DefaultValue(), true, false) {}
  CodedStringDataType(const E& v) : CoreDataType<E>(DefaultValue(), v, false, false) {}
  CodedStringDataType(const std::string& code) : CodedStringDataType() { FromString(code); }
  CodedStringDataType(const char* code) : CodedStringDataType(std::string(code)) {}
  CodedStringDataType(const CodedStringDataType& other)
      : CoreDataType<E>(DefaultValue(), other.value_, other.null_, other.present_), raw_(other.raw_)
  {
  }
  CodedStringDataType& operator=(const CodedStringDataType& other)
  {
    CoreDataType<E>::operator=(other);
    raw_ = other.raw_;
    return *this;
  }
  CodedStringDataType& operator=(const E& v)
  {
    this->SetValue(v);
    return *this;
  }

  // The raw code goes in every case, also when the value was null already.
  void Clear() override
  {
    CoreDataType<E>::Clear();
    raw_.clear();
  }

  std::string ToString() const override
  {
    if constexpr (std::is_enum_v<E>)
      return CodedHolder<E>::CodeText(this->value_, raw_);
    else
      return std::string();
  }

  std::string ToDescription() const override
  {
    if constexpr (std::is_enum_v<E>)
      return "'" + ToString() + "' (" + CodedHolder<E>::Name(this->value_) + ")";
    else
      return std::string();
  }

  virtual CodedStringDataType& FromString(const std::string& code)
  {
    if constexpr (std::is_enum_v<E>) {
      this->value_ = CodedHolder<E>::Parse(code);
      this->null_ = false;
      raw_ = code;
    }
    return *this;
  }

  const std::string& GetRawText() const { return raw_; }

protected:
  std::string raw_;
};

} // namespace VemraDental::DataModule
