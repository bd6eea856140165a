// Any bytes as an image file through the TIFF and the JPEG file adapters: each Fill answers,
// without and with the pixel data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataFillOptions.h"
#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

namespace {

// Builds a new adapter, data set and arguments for each call, because Fill takes them by reference
// and could carry values into the next run. The answer is ignored: a refusal is as good as a
// success here.
template <class Adapter>
void Fill(const std::string& path, DataFillOptions options)
{
  Adapter adapter(path);
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  int32_t optionValue = 0;
  int32_t rowAlignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  adapter.Fill(&dataSet, instances, &options, optionValue, rowAlignment, interleave, sopClass);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  // No path means there is no file to read, so the input is skipped.
  if (path.empty())
    return 0;
  // Options 0 stop short of the pixel data, LoadPixelData goes on into the decoders.
  for (DataFillOptions options : {DataFillOptions{0}, FillOption::LoadPixelData}) {
    Fill<TiffCodecModule::TiffDataAdapter>(path, options);
    Fill<JpegCodecModule::JpegDataAdapter>(path, options);
  }
  return 0;
}
