/*
 * Hands the registrar one constructor function for the JPEG adapter and one for the TIFF adapter,
 * each under its type code, so that either can be built from a path; RegisterAdapters gives the
 * answer.
 */
#include "foundations/dataadapters/jpeg/RegisterTiffAndJpegAdapters.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"

namespace velor::dataadapters {

bool RegisterTiffAndJpegAdapters(AdapterRegistrar registrar)
{
  using namespace VemraDental::DataModule::DataAdapterModule;
  return RegisterAdapters(
      registrar, {
                     {DataAdapterType::Jpeg, &MakeAdapter<JpegCodecModule::JpegDataAdapter>},
                     {DataAdapterType::Tiff, &MakeAdapter<TiffCodecModule::TiffDataAdapter>},
                 });
}

} // namespace velor::dataadapters
