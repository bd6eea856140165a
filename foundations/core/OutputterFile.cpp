#include "foundations/core/OutputterFile.h"

#include <cstdio>

#include "platform/win32/FileOps.h"

namespace TraceLog {

namespace {

// The trace files were written in text mode, which stores every line feed as CR LF.
std::string ToTextMode(const std::string& text)
{
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

} // namespace

OutputterFile::OutputterFile(const std::string& path, int32_t limit, int32_t option)
    : Outputter(path, limit, option), path_(path), limit_(limit == 0 ? kDefaultLimit : limit)
{
}

OutputterFile::~OutputterFile()
{
  if (file_)
    std::fflush(file_.get());
}

bool OutputterFile::Open()
{
  const std::string native = win32::NativePath(path_);
  // Rotation: a file grown past its limit while the module ran moves to ".old" here.
  if (std::FILE* probe = std::fopen(native.c_str(), "rb")) {
    const bool sought = std::fseek(probe, 0, SEEK_END) == 0;
    const long position = std::ftell(probe);
    std::fclose(probe);
    if (sought && position != -1 && position > static_cast<long>(limit_)) {
      const std::string old = native + ".old";
      std::remove(old.c_str());                 // a missing old copy is no error
      std::rename(native.c_str(), old.c_str()); // a refused rename keeps appending
    }
  }

  Close();

  if (std::FILE* probe = std::fopen(native.c_str(), "rb")) {
    std::fclose(probe);
    file_.reset(std::fopen(native.c_str(), "a+b"));
  } else {
    file_.reset(std::fopen(native.c_str(), "wb"));
  }
  return IsOpen();
}

bool OutputterFile::Close()
{
  if (!file_)
    return false;
  std::fflush(file_.get());
  file_.reset();
  return true;
}

bool OutputterFile::IsOpen()
{
  return file_ != nullptr;
}

bool OutputterFile::WriteLine(const std::string& text)
{
  if (!file_)
    return false;
  const std::string bytes = ToTextMode(text);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
  const bool flushed = std::fflush(file_.get()) == 0;
  return written == bytes.size() && flushed;
}

} // namespace TraceLog
