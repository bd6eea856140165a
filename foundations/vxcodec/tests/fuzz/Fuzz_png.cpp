// PNG reader: description, thumbnail and whole image from a file.
#include <cstddef>
#include <cstdint>

#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzCodecFile(3, data, size);
  return 0;
}
