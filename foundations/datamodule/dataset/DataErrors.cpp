/*
 * Keeps the recorded errors and turns them into a log file or debug messages. SaveLog chooses the
 * path: with errors present it calls WriteLog, which writes what Format returns, and with none it
 * removes an existing log. Trace works independently of both and emits its own layout.
 */
#include "foundations/datamodule/dataset/DataErrors.h"

#include "foundations/core/FileUtils.h"
#include "foundations/core/VXDebuggerString.h"

#include <cstdlib>
#include <fstream>

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
// The three severity bits together: 1 | 2 | 4 = 7.
constexpr int32_t kAnySeverity = DataError::Error | DataError::Warning | DataError::Info;
const std::string kRule = std::string(164, '-') + "\n";
} // namespace

bool DataErrors::Add(DataError* error)
{
  if (!error)
    return false;
  errors_.emplace_back(error);
  return true;
}

bool DataErrors::HasErrors(int32_t severityMask) const
{
  if (errors_.empty())
    return false;
  // The usual masks count every error, whatever its own severity.
  if ((severityMask & kAnySeverity) != 0)
    return true;
  // Reached just for masks without bits 1, 2 and 4, such as 8 or 0; a mask of 0 matches nothing.
  for (const auto& error : errors_) {
    if ((error->GetSeverity() & severityMask) != 0)
      return true;
  }
  return false;
}

std::string DataErrors::Format(const std::string& separator,
                               const std::string& fieldSeparator) const
{
  std::string text;
  for (const auto& error : errors_)
    text += error->ToString(fieldSeparator) + separator;
  return text;
}

bool DataErrors::WriteLog(const std::string& path, const std::string& separator,
                          const std::string& fieldSeparator) const
{
  // With the variable undefined this returns false, and SaveLog passes that on, so false can also
  // mean that logging is switched off.
  if (std::getenv(kLogVariable) == nullptr)
    return false;
  // Binary mode keeps the separators as given, and truncation replaces an earlier log.
  std::ofstream file(Utf8ToNativePath(path), std::ios::binary | std::ios::trunc);
  if (!file)
    return false;
  file << Format(separator, fieldSeparator);
  return true;
}

bool DataErrors::SaveLog(const std::string& path, const std::string& separator,
                         const std::string& fieldSeparator) const
{
  if (HasErrors(kAnySeverity))
    return WriteLog(path, separator, fieldSeparator);
  // A log left by an earlier write of the same file must not outlive a clean write.
  if (FileExists(path))
    return RemoveFile(path);
  return true;
}

bool DataErrors::Trace(const std::string& name, const std::string& fieldSeparator) const
{
  // An empty list produces no output, not even the rules, and still counts as success.
  if (errors_.empty())
    return true;
  TraceMessage("\n");
  TraceMessage(kRule);
  TraceMessage("Data errors for '" + name + "'\n");
  for (const auto& error : errors_)
    TraceMessage("\t" + error->ToString(fieldSeparator) + "\n");
  TraceMessage(kRule);
  TraceMessage("\n");
  return true;
}

void DataErrors::TraceMessage(const std::string& text) const
{
  // The text is passed as an argument and not as the format, so a percent sign in a name is
  // printed as it stands.
  VXDebuggerString()("%s", text.c_str());
}
} // namespace VemraDental::DataModule
