// JPEG reader: every build from memory, the dispatcher into an image, and the file codec.
#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

// Passes one input through the memory decoders, then an image-backed decoder, then the file route.
// Return values are dropped because a refused input is a normal outcome here, so what counts is a
// crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  {
    // Each build gets the same bytes, so it also meets streams meant for the other two.
    VXDecoderJpeg8 d8(nullptr);
    d8.DecodeMemory(data, size, true);
    VXDecoderJpeg12 d12(nullptr);
    d12.DecodeMemory(data, size, true);
    VXDecoderJpeg16 d16(nullptr);
    d16.DecodeMemory(data, size, true);
  }
  {
    VXImage image;
    VXImageDecoderJpeg decoder(nullptr);
    decoder.SetTarget(&image);
    decoder.DecodeMemory(data, size, false);
  }
  FuzzCodecFile(0, data, size);
  return 0;
}
