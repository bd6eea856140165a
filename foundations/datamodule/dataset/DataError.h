// One repair or refusal recorded while a data set is checked or written: a severity and a kind.
#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {
class DataError
{
public:
  enum Severity : int32_t
  {
    Error = 1,
    Warning = 2,
    Info = 4
  };
  enum Kind : int32_t
  {
    AttributeMissing = 1,
    AttributeMissingEmptyUsed = 2,
    AttributeMissingDefaultUsed = 3,
    WrongValue = 4,
    IncompatibleValue = 5,
    NotImplementedYet = 6,
    BadArgument = 7
  };

  DataError() = default;
  DataError(int32_t severity, int32_t kind) : severity_(severity), kind_(kind) {}
  virtual ~DataError() = default;

  void Set(int32_t severity, int32_t kind)
  {
    severity_ = severity;
    kind_ = kind;
  }
  int32_t GetSeverity() const { return severity_; }
  int32_t GetKind() const { return kind_; }

  virtual std::string ToString(const std::string& fieldSeparator) const;

  static std::string SeverityName(int32_t severity);
  static std::string KindName(int32_t kind);

private:
  int32_t severity_ = 0;
  int32_t kind_ = 0;
};
} // namespace VemraDental::DataModule
