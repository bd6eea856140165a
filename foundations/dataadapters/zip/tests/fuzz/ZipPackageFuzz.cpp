// Feeds arbitrary bytes to the zip package adapter as a package file: Fill must answer, never
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/dataadapters/zip/ZipDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (!path.empty()) {
    DataAdapterModule::ZipModule::ZipDataAdapter adapter(path);
    PatientDataSet target;
    DataCollection<InstanceDataRow*> instances;
    int32_t a = 0, b = 0, c = 0, sop = 0;
    adapter.Fill(&target, instances, nullptr, a, b, c, sop);
  }
  return 0;
}
