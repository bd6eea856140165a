// JPEG 2000 reader: header and whole image from memory, and the file codec.
#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/openjpeg/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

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
  FuzzCodecFile(1, data, size);
  return 0;
}
