#pragma once

#include <cstdint>
#include <string>

namespace VXCodecUtils {

// A whole file read into one owned block.
class FileToMemory
{
public:
  FileToMemory() = default;
  virtual ~FileToMemory();
  FileToMemory(const FileToMemory&) = delete;
  FileToMemory& operator=(const FileToMemory&) = delete;

  // True when a non-empty block was read.
  bool ReadFile(const std::string& path);
  bool Free();

  uint8_t* data = nullptr;
  int size = 0;
};

// A block (not owned) written to a file.
class MemoryToFile
{
public:
  MemoryToFile(const uint8_t* block, int length) : data(block), size(length) {}
  virtual ~MemoryToFile();

  // False for an empty block or path, or when any byte could not be written.
  bool WriteFile(const std::string& path) const;

  const uint8_t* data = nullptr;
  int size = 0;
};

} // namespace VXCodecUtils
