// Any bytes as an acquired image's DICOM file through both file adapters: the own parser's
// (type 2, the path of every acquired image) and the access library's (type 0, the PX5120
// plug-in's), each filled without and with the pixel data. Every Fill answers; the rows it gives
// are walked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/adapterbase/framework/DataFillOptions.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

namespace {

void FillThrough(int32_t type, const std::string& path, DataFillOptions options)
{
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(type, path));
  if (adapter == nullptr)
    return;
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  int32_t firstFrame = 0;
  int32_t rowAlignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  if (!adapter->Fill(&dataSet, instances, &options, firstFrame, rowAlignment, interleave, sopClass))
    return;
  for (InstanceDataRow* row = instances.GetFirst(); row != nullptr; row = instances.GetNext())
    (void)row->SOPInstanceUID.GetValue();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (path.empty())
    return 0;
  for (int32_t type : {static_cast<int32_t>(DataAdapterType::SolvexFile),
                       static_cast<int32_t>(DataAdapterType::EtiamFile)}) {
    FillThrough(type, path, 0);
    FillThrough(type, path, FillOption::LoadPixelData);
  }
  return 0;
}
