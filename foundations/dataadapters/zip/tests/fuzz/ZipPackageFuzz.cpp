// Feeds arbitrary bytes to the zip package adapter as a package file: Fill must answer, never
// crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundations/dataadapters/zip/ZipDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("package-fuzz-" + std::to_string(getpid()) + ".zip"))
                                      .string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (written) {
    DataAdapterModule::ZipModule::ZipDataAdapter adapter(path);
    PatientDataSet target;
    DataCollection<InstanceDataRow*> instances;
    int32_t a = 0, b = 0, c = 0, sop = 0;
    adapter.Fill(&target, instances, nullptr, a, b, c, sop);
  }
  std::remove(path.c_str());
  return 0;
}
