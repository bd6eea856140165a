#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The file-based readers take a path: each input is written to one temporary file per process.
inline std::string WriteFuzzInput(const uint8_t* data, size_t size)
{
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/vxcodec-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
      return std::string();
    close(fd);
    path = name;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return std::string();
  if (size != 0)
    std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path;
}
