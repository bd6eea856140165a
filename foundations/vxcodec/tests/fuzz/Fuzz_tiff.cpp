// TIFF reader: memory and file sources, header and whole image.
#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "foundations/vxcodec/tiff/VXImageDecoderTiff.h"
#include "testing/FuzzTarget.h"

// Passes one input through both memory decoders and then the file route, ignoring their results
// because malformed data may be refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  {
    VXDecoderTiff decoder(nullptr);
    decoder.DecodeMemory(data, size, true);
  }
  {
    // Declared before the decoder that points to it, so it is destroyed after it.
    VXImage image;
    VXImageDecoderTiff decoder(nullptr);
    decoder.SetTarget(&image);
    decoder.DecodeMemory(data, size, false);
  }
  FuzzCodecFile(2, data, size);
  return 0;
}
