#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"

// The file-based readers take a path: each input is written to one file per process that lives
// in memory only (a memory file named through /proc/self/fd), so nothing is left behind however
// the run ends, by a crash, a time-out or a kill.
class FuzzInputFile
{
public:
  FuzzInputFile() : fd_(memfd_create("vxcodec-fuzz", 0))
  {
    if (fd_ >= 0)
      path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~FuzzInputFile()
  {
    if (fd_ >= 0)
      close(fd_);
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Writes the input and returns the path; empty when that fails.
  std::string Write(const uint8_t* data, size_t size) const
  {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0)
      return std::string();
    size_t written = 0;
    while (written < size) {
      const ssize_t n = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
      if (n <= 0)
        return std::string();
      written += static_cast<size_t>(n);
    }
    return path_;
  }

private:
  int fd_;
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
  VXImageCodec* codec = velor::vxcodec::FindImageCodecById(formatId);
  VXBuffer2DInfo description;
  codec->ReadInfo(&description, path, 0);
  codec->HasThumbnail(path);
  VXImage thumbnail;
  codec->Load(&thumbnail, path, nullptr, nullptr, 1);
  VXImage image;
  codec->Load(&image, path, nullptr, nullptr, 0);
}
