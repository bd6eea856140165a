#pragma once

#include <string>

#include "pluginhost/PluginConfiguration.h"
#include "twain/PendingImage.h"

class AcquisitionParametersValidation;
class VXImage;

// The data-source core: opens the plug-in devices, acquires on each, turns every file a plug-in
// reports into a pending image and closes and unloads the devices again. Everything runs on the
// application's thread inside MSG_ENABLEDS.
class CDSCore
{
public:
  CDSCore() = default;
  virtual ~CDSCore() = default;
  CDSCore(const CDSCore&) = delete;
  CDSCore& operator=(const CDSCore&) = delete;

  // Loads, binds and opens the listed modules unless devices are still loaded; true when a
  // device is open (or devices were loaded already).
  bool Open(void* parent, const ModuleNameList& moduleNames);
  // Acquires on every device with its first acquisition that the validation accepts; true when
  // the pending list is not empty afterwards.
  bool StartAcquisition(AcquisitionParametersValidation* validation, PendingImageList& pending);
  // Closes every device and unloads them all.
  bool CloseDevices();
  // Any thread: the running acquisition is given up. The plug-in acquiring stops soon (its
  // scanner program stopped), as a failed acquisition; no further device starts, and
  // StartAcquisition takes no image. Holds until BeginAcquisition.
  static void CancelAcquisition();
  // On the acquiring thread, before Open: a new acquisition, not given up.
  static void BeginAcquisition();

  // Reads one acquired file into a finished image; the pixel spacing is written as soon as the
  // file has yielded an instance.
  virtual bool FillRawImage(const std::string& path, VXImage& image, float& pixelSpacing);
};

namespace velor::twain {

// Where a file that could not be turned into an image is kept: the folder "Failed" beside the
// folder that holds it (created when missing), under its own name or, when that is taken, the
// name with a counter. Empty when the file could not be moved.
std::string KeepFailedFile(const std::string& path);

} // namespace velor::twain
