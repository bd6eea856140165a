// Any bytes as the VistaScan program's files of one image: the ".dat" description, the raw
// ".xyz" samples (the first six bytes give width, height and bits, as a description would) and
// the ".bmp" preview. Each reader answers; a raw image it gives has the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "acquisition/duerr/VistaScanFiles.h"
#include "foundations/imaging/VXImage.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

namespace {

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
  const std::string path = (velor::testing::FuzzScratchFolder("vistascan") / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string dat = WriteFile("image.dat", data, size);
  velor::acquisition::ClassifyScanImage(dat.substr(0, dat.size() - 4));
  int64_t number = 0;
  velor::acquisition::ReadIniNumber("imageinfo", "Pixel_X", dat, "200", number);

  if (size >= 6) {
    const auto width = static_cast<uint16_t>(data[0] | data[1] << 8);
    const auto height = static_cast<uint16_t>(data[2] | data[3] << 8);
    const auto bits = static_cast<uint16_t>(data[4] | data[5] << 8);
    VXImage raw;
    if (velor::acquisition::ReadScanRaw(WriteFile("image.xyz", data + 6, size - 6), width, height,
                                        bits, raw) &&
        (raw.GetWidth() != width || raw.GetHeight() != height))
      std::abort();
  }
  VXImage bitmap;
  velor::acquisition::LoadScanBitmap(WriteFile("image.bmp", data, size), bitmap);
  return 0;
}
