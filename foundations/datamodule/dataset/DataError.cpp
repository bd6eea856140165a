/*
 * Turns the numeric severity and kind of an error into text, with Unknown for values outside the
 * enumerations.
 */
#include "foundations/datamodule/dataset/DataError.h"

namespace VemraDental::DataModule {
std::string DataError::ToString(const std::string& fieldSeparator) const
{
  return SeverityName(severity_) + fieldSeparator + KindName(kind_);
}

std::string DataError::SeverityName(int32_t severity)
{
  // Matches single values: a combination such as Error | Warning, which is 3, gives Unknown.
  switch (severity) {
  case Error:
    return "Error";
  case Warning:
    return "Warning";
  case Info:
    return "Info";
  default:
    return "Unknown";
  }
}

std::string DataError::KindName(int32_t kind)
{
  static const char* const kNames[] = {
      "AttributeMissing", "AttributeMissingEmptyUsed", "AttributeMissingDefaultUsed",
      "WrongValue",       "IncompatibleValue",         "NotImplementedYet",
      "BadArgument"};
  // Kinds start at 1 and the table at 0, so WrongValue, 4, reads kNames[3].
  if (kind < AttributeMissing || kind > BadArgument)
    return "Unknown";
  return kNames[kind - 1];
}
} // namespace VemraDental::DataModule
