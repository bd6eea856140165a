#pragma once

#include <string>

#include "pluginhost/PluginConfiguration.h"
#include "twain/PendingImage.h"

class AcquisitionParametersValidation;
class VXImage;

// The data-source core: loads and opens the plug-in devices, acquires on each, turns every file
// a plug-in reports into a pending image and closes and unloads the devices again. The loading
// runs on the application's thread inside MSG_ENABLEDS, the rest on the acquisition thread.
class CDSCore
{
public:
  CDSCore() = default;
  virtual ~CDSCore() = default;
  CDSCore(const CDSCore&) = delete;
  CDSCore& operator=(const CDSCore&) = delete;

  // Loads and binds the listed modules that are not loaded yet; true when a device is loaded.
  // Their statics are made as they load: called where no exit of the process can run meanwhile
  // (the application's thread), never on the acquisition thread.
  bool Load(const ModuleNameList& moduleNames);
  // Loads what Load did not (nothing, as a rule) and opens the devices; true when a device is
  // open, or devices were open already.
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

private:
  bool open_ = false;
};

namespace velor::twain {

// Where a file that could not be turned into an image is kept: the folder "Failed" beside the
// folder that holds it (created when missing), under its own name or, when that is taken, the
// name with a counter. Empty when the file could not be moved.
std::string KeepFailedFile(const std::string& path);

} // namespace velor::twain
