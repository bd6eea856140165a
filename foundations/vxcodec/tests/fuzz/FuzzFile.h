#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"

// The file-based readers take a path: each input is written to one temporary file per process,
// removed when the process ends.
class FuzzInputFile
{
public:
  FuzzInputFile()
  {
    char name[] = "/tmp/vxcodec-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      close(fd);
      path_ = name;
    }
  }
  ~FuzzInputFile()
  {
    if (!path_.empty())
      unlink(path_.c_str());
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Writes the input and returns the path; empty when that fails.
  std::string Write(const uint8_t* data, size_t size) const
  {
    if (path_.empty())
      return path_;
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr)
      return std::string();
    if (size != 0)
      std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path_;
  }

private:
  std::string path_;
};

inline std::string WriteFuzzInput(const uint8_t* data, size_t size)
{
  static FuzzInputFile file;
  return file.Write(data, size);
}

// Runs every reading operation of the codec with that format id over the input as a file:
// description, thumbnail test, thumbnail and whole image.
inline void FuzzCodecFile(int formatId, const uint8_t* data, size_t size)
{
  const std::string path = WriteFuzzInput(data, size);
  if (path.empty())
    return;
  VXImageCodec* codec = FindImageCodecById(formatId);
  VXBuffer2DInfo description;
  codec->ReadInfo(&description, path, 0);
  codec->HasThumbnail(path);
  VXImage thumbnail;
  codec->Load(&thumbnail, path, nullptr, nullptr, 1);
  VXImage image;
  codec->Load(&image, path, nullptr, nullptr, 0);
}
