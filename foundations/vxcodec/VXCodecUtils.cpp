/*
 * Moves whole files between disk and a single memory block: FileToMemory owns the block it reads,
 * while MemoryToFile borrows the one it writes.
 */
#include "foundations/vxcodec/VXCodecUtils.h"

#include <cstdio>
#include <new>

#include "foundations/vxcodec/Utf8FileOpen.h"

using namespace velor::vxcodec;

namespace VXCodecUtils {

FileToMemory::~FileToMemory()
{
  Free();
}

bool FileToMemory::Free()
{
  delete[] data;
  data = nullptr;
  size = 0;
  return true;
}

bool FileToMemory::ReadFile(const std::string& path)
{
  // Dropping the old block first means that a failed read leaves null data and size 0, not the
  // previous file.
  Free();
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
    return false;
  const long end = std::ftell(file.get());
  // The size is an int: larger files are refused rather than cut.
  if (end <= 0 || end > 0x7FFFFFFFL || std::fseek(file.get(), 0, SEEK_SET) != 0)
    return false;
  data = new (std::nothrow) uint8_t[static_cast<size_t>(end)];
  if (data == nullptr)
    return false;
  size = static_cast<int>(end);
  if (std::fread(data, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
    Free();
    return false;
  }
  return true;
}

MemoryToFile::~MemoryToFile() = default;

bool MemoryToFile::WriteFile(const std::string& path) const
{
  if (data == nullptr || size <= 0 || path.empty())
    return false;
  FILE* file = FileOpenUtf8(path, "wb");
  if (file == nullptr)
    return false;
  const bool written =
      std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
  // Closing before the results are combined also releases the file after a short write.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

} // namespace VXCodecUtils
