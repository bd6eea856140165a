#include "twain/CTwainCR.h"

#include "acquisition/interface/PluginInterface.h"
#include "platform/win32/ExitGate.h"
#include "pluginhost/AcquisitionSensorTypeValidation.h"

TW_UINT16 CTwainCR::Acquire(TW_HANDLE parent, PendingImageList& images)
{
  CDSCore::BeginAcquisition();
  // Given up before this thread got here: the stop asked then was cleared just now.
  if (AcquisitionCancelled())
    CDSCore::CancelAcquisition();
  if (!dataSource_.Open(parent))
    return 1;
  // The plug-ins' statics, made by their loading, go after this module's exit gate.
  win32::ExitGate::Arm();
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
