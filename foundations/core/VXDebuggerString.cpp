/*
 * Builds a location and name prefix, formats the arguments into a fixed stack buffer and passes
 * the result to the virtual Output in one to three calls, in reading order.
 */
#include "foundations/core/VXDebuggerString.h"

#include <cstdarg>
#include <cstdio>

VXDebuggerString::VXDebuggerString(const char* file, int32_t line, const char* name)
    : file_(file ? file : ""), line_(line), name_(name ? name : "")
{
}

VXDebuggerString::~VXDebuggerString() = default;

void VXDebuggerString::Output(const std::string&)
{
}

std::string VXDebuggerString::FormatLocation(bool shortName) const
{
  if (line_ < 0)
    return std::string();
  return (shortName ? ShortFileName(file_) : file_) + "(" + std::to_string(line_) + ")";
}

std::string VXDebuggerString::ShortFileName(const std::string& path)
{
  // A backslash wins even when a slash follows it: "a\b/c" gives "b/c".
  size_t separator = path.rfind('\\');
  if (separator == std::string::npos)
    separator = path.rfind('/');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void VXDebuggerString::operator()(const char* format, ...)
{
  std::string prefix = FormatLocation(false);
  if (!prefix.empty())
    prefix += " : ";
  if (!name_.empty())
    prefix += name_ + " : ";
  // Taken from the whole prefix, so a name without a line also brings the closing line break.
  const bool located = !prefix.empty();

  char buffer[kBufferSize];
  buffer[0] = 0;
  buffer[kBufferSize - 1] = 0;
  bool truncated = false;
  if (format != nullptr && *format != 0) {
    va_list args;
    va_start(args, format);
    // The return value is the uncut length: a 3000-character message gives 3000, while the buffer
    // holds 2047 characters and the terminator.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A message of 2048 characters or more keeps its first 2047.
    truncated = written >= kBufferSize;
    buffer[kBufferSize - 1] = 0;
  }

  Output(prefix + buffer);
  if (truncated)
    Output("... (truncated by VXDebuggerString::operator() when longer than " +
           std::to_string(kBufferSize) + " bytes");
  if (located)
    Output("\n");
}
