// An attribute whose DICOM form is a number from a vocabulary (US or SS elements). The number
// exactly as read is kept beside the value, so an unknown number is written back unchanged.
#pragma once

#include "foundations/datamodule/values/CodedHolder.h"
#include "foundations/datamodule/values/CoreDataType.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

template <typename E>
class CodedNumberDataType : public CoreDataType<E>
{
public:
  static constexpr E DefaultValue() { return CodedHolder<E>::Default; }
  static constexpr int32_t NoRawNumber = -1;

  CodedNumberDataType() : CoreDataType<E>(DefaultValue(), DefaultValue(), true, false) {}
  CodedNumberDataType(int32_t number) : CodedNumberDataType() { FromNumber(number); }
  CodedNumberDataType(const CodedNumberDataType& other)
      : CoreDataType<E>(DefaultValue(), other.value_, other.null_, other.present_), raw_(other.raw_)
  {
  }
  CodedNumberDataType& operator=(const CodedNumberDataType& other)
  {
    CoreDataType<E>::operator=(other);
    raw_ = other.raw_;
    return *this;
  }
  CodedNumberDataType& operator=(const E& v)
  {
    this->SetValue(v);
    return *this;
  }

  void Clear() override
  {
    CoreDataType<E>::Clear();
    raw_ = NoRawNumber;
  }

  std::string ToString() const override { return CodedHolder<E>::CodeText(this->value_, raw_); }
  std::string ToDescription() const override
  {
    return "'" + ToString() + "' (" + CodedHolder<E>::Name(this->value_) + ")";
  }

  virtual CodedNumberDataType& FromNumber(int32_t number)
  {
    this->value_ = CodedHolder<E>::Parse(number);
    this->null_ = false;
    raw_ = number;
    return *this;
  }

  int32_t GetRawNumber() const { return raw_; }

protected:
  int32_t raw_ = NoRawNumber;
};

} // namespace VemraDental::DataModule
