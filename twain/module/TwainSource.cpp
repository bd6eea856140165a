// The TwainSource.ds module: its only export, and the one dispatcher it forwards to.
#include "twain/module/TwainSource.h"

#include <new>

#include "foundations/dataadapters/jpeg/RegisterTiffAndJpegAdapters.h"
#include "foundations/dataadapters/sqlite/RegisterSQLiteAdapter.h"
#include "foundations/dataadapters/xbase/RegisterCodebaseAdapter.h"
#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "platform/twainabi/TwainDefinitions.h"
#include "twain/CTwainCR.h"

namespace {

// The data source links every kind of data adapter: the factory makes each code of its table
// from the moment the module is loaded, so no caller has to install anything first.
bool InstallDataAdapters()
{
  using VemraDental::DataModule::DataAdapterModule::RegisterDataAdapterType;
  bool all = velor::dataadapters::RegisterXmlAndZipAdapters(&RegisterDataAdapterType);
  all = velor::dataadapters::RegisterCodebaseAdapter(&RegisterDataAdapterType) && all;
  all = velor::dataadapters::RegisterTiffAndJpegAdapters(&RegisterDataAdapterType) && all;
  return velor::dataadapters::RegisterSQLiteAdapter(&RegisterDataAdapterType) && all;
}

[[maybe_unused]] const bool theDataAdaptersInstalled = InstallDataAdapters();

CTwainCR theTwainCR;

} // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
         TW_MEMREF data)
{
  // The buffer classes load and save image files through the full codec table.
  static const bool codecsInstalled = (velor::vxcodec::InstallImageCodecs(), true);
  (void)codecsInstalled;
  // Nothing may be thrown into the manager: a failed allocation is a failed call.
  try {
    return theTwainCR.Dispatch(origin, dataGroup, dataArgumentType, message, data);
  } catch (...) {
    return TWRC_FAILURE;
  }
}
