// PNG reader: description, whole image and (where offered) thumbnail.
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
  VXImageCodec* codec = FindImageCodecById(3);
  VXBuffer2DInfo description;
  codec->ReadInfo(&description, path, 0);
  VXImage image;
  codec->Load(&image, path, nullptr, nullptr, 0);
  VXImage thumbnail;
  codec->Load(&thumbnail, path, nullptr, nullptr, 1);
  return 0;
}
