// Feeds arbitrary bytes to the package reader as a zip file: it must answer, never crash, and
// never allocate what the archive cannot hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundations/core/ZipFile.h"
#include "foundations/core/ZipMap.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace velor::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (!path.empty()) {
    ZipMap package;
    package.Load(path);
    std::vector<std::string> names;
    if (ZipListEntries(path, names) && !names.empty()) {
      uint64_t entrySize = 0;
      ZipEntrySize(path, names.front(), entrySize);
      char buffer[64];
      ZipReadEntry(path, names.front(), buffer, sizeof(buffer));
    }
  }
  return 0;
}
