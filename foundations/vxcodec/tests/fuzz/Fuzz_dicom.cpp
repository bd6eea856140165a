// DICOM reader: description, thumbnail and whole image from a file (with its compressed frames).
#include <cstddef>
#include <cstdint>

#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzCodecFile(5, data, size);
  return 0;
}
