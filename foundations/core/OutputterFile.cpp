#include "foundations/core/OutputterFile.h"

#include <sys/stat.h>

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

// The size of the trace file; false when there is none. Only a regular file counts: the C
// library opens a folder or a device for reading too, and those must never be rotated away.
bool TraceFileSize(const std::string& path, long& size)
{
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  size = static_cast<long>(info.st_size);
  return true;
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
  long size = 0;
  if (TraceFileSize(native, size) && size > static_cast<long>(limit_)) {
    const std::string old = native + ".old";
    std::remove(old.c_str());                 // a missing old copy is no error
    std::rename(native.c_str(), old.c_str()); // a refused rename keeps appending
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
