// Image files as Pillow reads them, for the oracle tests of the file adapters.
#pragma once

#include <string>

#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"

namespace velor::dataadapters::testing {

struct PillowImage
{
  bool ok = false;
  // "<mode> <width>x<height>" and a line end, or Pillow's failure output.
  std::string text;
  // The decoded samples as Pillow lays them out.
  std::string samples;
};

// Opens the file in Pillow; `check` is Python run on the opened image `im` before it is read.
inline PillowImage ReadWithPillow(const std::string& path, const std::string& check = {})
{
  const std::string script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n" +
                             check +
                             "\nsys.stdout.write(im.mode + ' %dx%d\\n' % im.size)\n"
                             "open(sys.argv[2], 'wb').write(im.tobytes())";
  const std::string raw = path + ".raw";
  const auto result = velor::testing::RunProgram({VELOR_PYTHON, "-c", script, path, raw});
  PillowImage image;
  image.ok = result.Succeeded();
  image.text = result.output;
  if (image.ok) {
    image.samples = velor::testing::ReadFileBytes(raw);
  }
  return image;
}

} // namespace velor::dataadapters::testing
