#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "testing/FuzzInput.h"

// The file-based readers take a path: each input is written to one file per process that lives
// in memory only, so nothing is left behind however the run ends.
inline std::string WriteFuzzInput(const uint8_t* data, size_t size)
{
  return velor::testing::FuzzMemoryInput(data, size);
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
