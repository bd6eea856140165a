// DICOM reader: description, thumbnail and image (with its compressed frames) from a file.
#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = WriteFuzzInput(data, size);
  if (path.empty())
    return 0;
  VXImageCodec* codec = FindImageCodecById(5);
  VXBuffer2DInfo info;
  codec->ReadInfo(&info, path, 0);
  codec->HasThumbnail(path);
  VXImage thumbnail;
  codec->LoadThumbnail(&thumbnail, path);
  VXImage image;
  codec->Load(&image, path, nullptr, nullptr, 0);
  return 0;
}
