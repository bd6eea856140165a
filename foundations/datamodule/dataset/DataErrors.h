// The errors recorded while one instance is checked before it is written: kept in the order they
// were added, saved to a log beside the written file when the environment asks for it, and traced.
#pragma once

#include "foundations/datamodule/dataset/DataError.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace VemraDental::DataModule {
class DataErrors
{
public:
  // Defined (with any value, also empty) switches the log files on; read on every save.
  static constexpr const char* kLogVariable = "DataModuleLogError";

  DataErrors() = default;
  DataErrors(const DataErrors&) = delete;
  DataErrors& operator=(const DataErrors&) = delete;
  virtual ~DataErrors() = default;

  // Takes ownership; refuses null.
  bool Add(DataError* error);
  bool Add(std::unique_ptr<DataError> error) { return Add(error.release()); }
  bool HasErrors(int32_t severityMask) const;
  std::string Format(const std::string& separator, const std::string& fieldSeparator) const;
  bool WriteLog(const std::string& path, const std::string& separator,
                const std::string& fieldSeparator) const;
  bool SaveLog(const std::string& path, const std::string& separator,
               const std::string& fieldSeparator) const;
  bool Trace(const std::string& name, const std::string& fieldSeparator) const;

  size_t GetCount() const { return errors_.size(); }
  const DataError* GetAt(size_t index) const
  {
    return index < errors_.size() ? errors_[index].get() : nullptr;
  }

protected:
  // One debug message; the default goes to the debug-message service.
  virtual void TraceMessage(const std::string& text) const;

private:
  std::vector<std::unique_ptr<DataError>> errors_;
};
} // namespace VemraDental::DataModule
