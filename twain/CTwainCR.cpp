#include "twain/CTwainCR.h"

#include "acquisition/interface/PluginInterface.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/Thread.h"
#include "pluginhost/AcquisitionSensorTypeValidation.h"

void CTwainCR::PrepareAcquisition()
{
  // On a thread of its own that this one waits for: what the loading makes for the thread that
  // loads (the DICOM library's logging keeps data per thread) goes with that thread, instead of
  // staying with the application's thread once the acquisition has unloaded the modules.
  win32::Thread loader;
  if (loader.Start([this] {
        dataSource_.Load();
        return 0u;
      }))
    loader.Wait(win32::INFINITE);
  else
    dataSource_.Load();
}

TW_UINT16 CTwainCR::Acquire(TW_HANDLE parent, PendingImageList& images)
{
  CDSCore::BeginAcquisition();
  // Given up before this thread got here: the stop asked then was cleared just now.
  if (AcquisitionCancelled())
    CDSCore::CancelAcquisition();
  if (!dataSource_.Open(parent))
    return 1;
  // Only channels of the plate scanners, and none that answers the 0x10018 query.
  AcquisitionSensorTypeValidation validation(velor::acquisition::DeviceFamily::ComputedRadiography,
                                             false);
  bool acquired = false;
  try {
    acquired = dataSource_.StartAcquisition(&validation, images);
  } catch (...) {
    // A failed acquisition still closes and unloads the plug-ins, as every other does.
    dataSource_.CloseDevices();
    throw;
  }
  dataSource_.CloseDevices();
  return acquired ? 0 : 1;
}

void CTwainCR::CancelAcquisition()
{
  CDSCore::CancelAcquisition();
}
