// Any bytes as the DICOM file a plug-in hands the data source: FillRawImage reads it through the
// own parser's adapter and processes the first frame, or fails. No user setting is read: the
// system root is a folder of the target's own.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/imaging/VXImage.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"
#include "twain/imageprocessing/FillRawImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool rooted =
      setenv("VELOR_SYSTEM_ROOT", velor::testing::FuzzScratchFolder("fill-raw").c_str(), 1) == 0;
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (!rooted || path.empty())
    return 0;
  VXImage image;
  float pixelSpacing = 0;
  velor::twain::FillRawImage(path, image, pixelSpacing);
  return 0;
}
