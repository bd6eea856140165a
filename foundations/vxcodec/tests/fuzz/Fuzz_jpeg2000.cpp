// JPEG 2000 reader: header and whole image from memory, and the file codec.
#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  {
    VXDecoderJpeg2000 decoder(nullptr);
    decoder.DecodeMemory(data, size, true);
  }
  {
    VXImage image;
    VXImageDecoderJpeg2000 decoder(nullptr);
    decoder.SetTarget(&image);
    decoder.DecodeMemory(data, size, false);
  }
  const std::string path = WriteFuzzInput(data, size);
  if (!path.empty()) {
    VXImage image;
    FindImageCodecById(1)->Load(&image, path, nullptr, nullptr, 0);
  }
  return 0;
}
