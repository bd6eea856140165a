// Feeds arbitrary bytes to the package reader as a zip file: it must answer, never crash, and
// never allocate what the archive cannot hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundations/core/ZipFile.h"
#include "foundations/core/ZipMap.h"
#include "testing/FuzzTarget.h"

using namespace velor::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zip-fuzz-" + std::to_string(getpid()) + ".zip"))
          .string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (written) {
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
  std::remove(path.c_str());
  return 0;
}
