// Any bytes as a Merovale raw file: Load refuses it with a reason, or gives a record whose pixel
// data has the size its header describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/merovale/MerovaleRawImage.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (path.empty())
    return 0;
  std::unique_ptr<velor::acquisition::MerovaleRawImage> record;
  std::vector<uint8_t> pixels;
  std::string why;
  if (velor::acquisition::MerovaleRawImage::Load(path, record, pixels, why)) {
    if (record == nullptr || pixels.size() != record->PixelBytes())
      std::abort();
    record->GetModality();
    record->KindText();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
