// Content detection of the codec registry: which codec a file's first bytes name, as a load
// with detection by content asks it.
#include <cstddef>
#include <cstdint>

#include "foundations/vxcodec/tests/fuzz/FuzzFile.h"
#include "testing/FuzzTarget.h"

using namespace velor::vxcodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = WriteFuzzInput(data, size);
  if (path.empty())
    return 0;
  GetImageFormatIdByContent(path);
  FindImageCodecForFile(path, true);
  FindImageCodecForLoading(path, 4);
  return 0;
}
