// Any bytes as the patient store's database file: Fill reads what it can, or fails.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "foundations/dataadapters/sqlite/SQLiteDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // A named file of its own: the database engine keeps journals beside it.
  const std::string path = (velor::testing::FuzzScratchFolder("sqlite") / "store.db").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  SQLiteModule::SQLiteDataAdapter adapter(path);
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions options = 0;
  int32_t optionValue = 0;
  int32_t rowAlignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  adapter.Fill(&dataSet, instances, &options, optionValue, rowAlignment, interleave, sopClass);
  return 0;
}
