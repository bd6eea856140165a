#include "foundations/core/FileInputDataStream.h"

#include <sys/stat.h>

#include "foundations/core/FileUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule {
FileInputDataStream::FileInputDataStream(std::string path) : path_(std::move(path))
{
}

FileInputDataStream::~FileInputDataStream()
{
  Close();
}

bool FileInputDataStream::Open()
{
  Close();
  // Paths travel as UTF-8; a path that is not UTF-8 opens under its byte-for-byte wide form.
  const std::string native = Utf8ToNativePath(path_);
  // The C library opens a folder for reading too; as on Windows, a folder is no stream.
  struct stat info;
  if (::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return false;
  file_.open(native, std::ios::in | std::ios::binary);
  return file_.is_open();
}

void FileInputDataStream::Close()
{
  if (file_.is_open())
    file_.close();
  file_.clear();
}

bool FileInputDataStream::Skip(const int32_t& offset)
{
  file_.seekg(offset, std::ios::cur);
  return Good();
}

int32_t FileInputDataStream::Tell()
{
  return static_cast<int32_t>(file_.tellg());
}

bool FileInputDataStream::Seek(const int32_t& position)
{
  file_.seekg(position, std::ios::beg);
  return Good();
}

bool FileInputDataStream::AtEnd()
{
  if (file_.peek() != std::ifstream::traits_type::eof())
    return false;
  file_.clear();
  file_.seekg(0, std::ios::beg);
  file_.clear();
  return true;
}

bool FileInputDataStream::Read(void* buffer, const int32_t& length)
{
  if (length < 0 || (buffer == nullptr && length > 0))
    return false;
  file_.read(static_cast<char*>(buffer), length);
  return Good();
}
} // namespace VemraDental::DataModule
