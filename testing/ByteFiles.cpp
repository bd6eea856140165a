/*
 * Moves whole files between disk and memory in binary mode, so that no line ending is translated;
 * the string and vector writers pass their bytes to the pointer overload.
 */
#include "testing/ByteFiles.h"

#include <fstream>
#include <iterator>

namespace velor::testing {

std::string ReadFileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open equals the end iterator at once, so a missing file and an empty one
  // give the same result.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileVector(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const void* data, size_t size)
{
  std::error_code error;
  // A bare name such as "a.bin" has no parent path, hence no folder to make.
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
  WriteFileBytes(path, bytes.data(), bytes.size());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
  WriteFileBytes(path, bytes.data(), bytes.size());
}

} // namespace velor::testing
