#include "foundations/dataadapters/jpeg/RegisterTiffAndJpegAdapters.h"

#include "foundations/dataadapters/framework/DataAdapterType.h"
#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"

namespace velor::dataadapters {

namespace {
using namespace VemraDental::DataModule::DataAdapterModule;

template <typename A>
std::unique_ptr<DataAdapter> MakeFileAdapter(const std::string& path)
{
  return std::make_unique<A>(path);
}
} // namespace

bool RegisterTiffAndJpegAdapters(AdapterRegistrar registrar)
{
  if (!registrar)
    return false;
  const bool jpeg =
      registrar(DataAdapterType::Jpeg, &MakeFileAdapter<JpegCodecModule::JpegDataAdapter>);
  const bool tiff =
      registrar(DataAdapterType::Tiff, &MakeFileAdapter<TiffCodecModule::TiffDataAdapter>);
  return jpeg && tiff;
}

} // namespace velor::dataadapters
