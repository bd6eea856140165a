// One named value of a command, filed under a group (the table or file it applies to).
#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule {
class DataCommandParameter
{
public:
  DataCommandParameter(int32_t adapterType, const std::string& group, const std::string& name)
      : adapterType_(adapterType), group_(group), name_(name)
  {
  }
  DataCommandParameter(const DataCommandParameter&) = delete;
  DataCommandParameter& operator=(const DataCommandParameter&) = delete;

  // The base empties the name.
  virtual void Clear(bool flag);
  virtual ~DataCommandParameter() = default;
  virtual bool IsValueEmpty() const { return value_.empty(); }
  virtual void ClearValue() { value_.clear(); }

  int32_t GetAdapterType() const { return adapterType_; }
  const std::string& GetGroup() const { return group_; }
  const std::string& GetName() const { return name_; }
  const std::string& GetValue() const { return value_; }
  void SetValue(const std::string& value) { value_ = value; }

private:
  int32_t adapterType_;
  std::string group_;
  std::string name_;
  std::string value_;
};
} // namespace VemraDental::DataModule::DataAdapterModule
