// The images a source hands back to the application. The first byte picks the transfer: a native
// transfer's bitmap in a heap block of exactly the input's size, or a memory transfer's image
// information, final record and planes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/twainapp/TransferImage.h"
#include "testing/FuzzTarget.h"

namespace {

void Native(const uint8_t* data, size_t size)
{
  // A block of its own, as the manager allocates it: reading past it is a finding.
  auto block = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
  std::memcpy(block.get(), data, size);
  PngImage image;
  std::string error;
  velor::twainapp::DecodeDib(block.get(), size, image, error);
}

void Memory(const uint8_t* data, size_t size)
{
  TW_IMAGEINFO info{};
  TW_IMAGEMEMXFER last{};
  if (size < sizeof info + sizeof last + 1) {
    return;
  }
  std::memcpy(&info, data, sizeof info);
  std::memcpy(&last, data + sizeof info, sizeof last);
  data += sizeof info + sizeof last;
  size -= sizeof info + sizeof last;
  // Up to four planes share the rest.
  const size_t planeCount = data[0] % 5;
  ++data;
  --size;
  std::vector<std::vector<uint8_t>> planes;
  const size_t share = planeCount == 0 ? 0 : size / planeCount;
  for (size_t p = 0; p < planeCount; ++p) {
    planes.emplace_back(data + p * share, data + (p + 1) * share);
  }
  PngImage image;
  std::string error;
  velor::twainapp::AssembleMemoryImage(info, last, planes, image, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) {
    return 0;
  }
  if ((data[0] & 1) == 0) {
    Native(data + 1, size - 1);
  } else {
    Memory(data + 1, size - 1);
  }
  return 0;
}
