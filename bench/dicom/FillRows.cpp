// Reading the CR file into rows and frame 0 through the adapter of type 2, as the data source
// does (Fill with flags 0x100, frame 0, decoded), against DCMTK's loadFile followed by a read of
// every element's value and a copy of the pixel data into a buffer of its own.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velor::bench::dicom {

namespace {

namespace dm = VemraDental::DataModule;
namespace adapters = VemraDental::DataModule::DataAdapterModule;

void FillOurs(const std::string& path)
{
  std::unique_ptr<adapters::DataAdapter> adapter(
      adapters::CreateDataAdapter(adapters::DataAdapterType::SolvexFile, path));
  dm::PatientDataSet dataSet;
  dm::DataCollection<dm::InstanceDataRow*> instances;
  adapters::DataFillOptions options = 0x100;
  int32_t frame = 0;
  int32_t alignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  if (!adapter ||
      !adapter->Fill(&dataSet, instances, &options, frame, alignment, interleave, sopClass))
    std::abort();
  const auto* image = dynamic_cast<dm::ImageDataRow*>(instances.GetFirst());
  if (image == nullptr || image->ImagePixel.Frames.GetFrame(0) == nullptr)
    std::abort();
  benchmark::DoNotOptimize(image->ImagePixel.Frames.GetFrame(0)->GetPlaneData(0u));
}

void LoadDcmtk(const std::string& path)
{
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad())
    std::abort();
  DcmDataset* dataSet = file.getDataset();
  OFString text;
  for (unsigned long i = 0; i < dataSet->card(); ++i) {
    DcmElement* element = dataSet->getElement(i);
    if (element->getTag() == DCM_PixelData)
      continue;
    element->getOFStringArray(text);
    benchmark::DoNotOptimize(text.c_str());
  }
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  if (dataSet->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad() || pixels == nullptr)
    std::abort();
  std::vector<uint16_t> frame(pixels, pixels + count);
  benchmark::DoNotOptimize(frame.data());
}

} // namespace

void AddFillRows(PeerTable& table, const DicomBenchInputs& inputs)
{
  const std::string path = inputs.crFile;
  table.Add(
      "Fill type 2: CR rows + frame 0", [path] { FillOurs(path); }, [path] { LoadDcmtk(path); },
      "DCMTK loadFile + every element's value + pixel copy");
}

} // namespace velor::bench::dicom
