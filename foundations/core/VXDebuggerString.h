#pragma once

#include <cstdint>
#include <string>

// The imaging library's own diagnostic message: built on the stack with a source location and a
// component name, called once with a printf-style message. The base drops the output; a
// subclass decides where it goes.
class VXDebuggerString
{
public:
  static constexpr int32_t kBufferSize = 2048;

  // A null file or name leaves that part empty; a negative line means no location.
  VXDebuggerString(const char* file = nullptr, int32_t line = -1, const char* name = nullptr);
  VXDebuggerString(const VXDebuggerString&) = default;
  virtual ~VXDebuggerString();

  // Formats one message (cut at 2047 characters and marked) and outputs it in pieces: the
  // located message, the truncation note when cut, and a line break when located.
  void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // "file(line)" (the short file name when asked) for a line of 0 or more, else "".
  std::string FormatLocation(bool shortName) const;
  // The part after the last "\", else after the last "/", else the whole path.
  static std::string ShortFileName(const std::string& path);

  const std::string& File() const { return file_; }
  int32_t Line() const { return line_; }
  const std::string& Name() const { return name_; }

protected:
  // Receives one finished piece of output; the base does nothing with it.
  virtual void Output(const std::string& text);

private:
  std::string file_;
  int32_t line_;
  std::string name_;
};
