// The value object behind every attribute of the data model: a value, the default it falls back
// to, a null flag (no value) and a present flag (the attribute exists outside, or is to be
// written even when empty). The DICOM codecs rely on exactly these flags.
#pragma once

#include <string>

namespace VemraDental::DataModule {

template <typename T>
class CoreDataType
{
public:
  using ValueType = T;

  CoreDataType() : value_(T{}), default_(T{}), null_(true), present_(false) {}
  CoreDataType(const T& v) : value_(v), default_(T{}), null_(false), present_(false) {}
  // A copy takes the default of its own type, never the source's.
  CoreDataType(const CoreDataType& other)
      : value_(other.value_), default_(T{}), null_(other.null_), present_(other.present_)
  {
  }
  CoreDataType& operator=(const CoreDataType& other)
  {
    if (this != &other) {
      value_ = other.value_;
      null_ = other.null_;
      present_ = other.present_;
    }
    return *this;
  }

  virtual ~CoreDataType() = default;

  // Restores the default and marks the value null; OnClear runs once per non-null to null step.
  virtual void Clear()
  {
    if (null_)
      return;
    OnClear();
    value_ = default_;
    null_ = true;
  }
  virtual void SetPresent(bool b) { present_ = b; }
  virtual std::string ToString() const { return std::string(); }
  virtual std::string ToDescription() const { return std::string(); }

  bool IsNull() const { return null_; }
  bool IsPresent() const { return present_; }
  const T& GetValue() const { return value_; }
  const T& GetDefaultValue() const { return default_; }

  CoreDataType& SetValue(const T& v)
  {
    value_ = v;
    null_ = false;
    return *this;
  }
  // The default becomes an explicit value.
  CoreDataType& UseDefault()
  {
    value_ = default_;
    null_ = false;
    return *this;
  }

  // True when null or holding another value.
  bool Differs(const T& v) const { return null_ || !(value_ == v); }
  bool operator!=(const T& v) const { return Differs(v); }

protected:
  // For derived types whose default is not T{} (the coded vocabularies).
  CoreDataType(const T& defaultValue, const T& value, bool isNull, bool isPresent)
      : value_(value), default_(defaultValue), null_(isNull), present_(isPresent)
  {
  }

  virtual void OnClear() {}

  T value_;
  T default_;
  bool null_;
  bool present_;
};

} // namespace VemraDental::DataModule
