// A stand-in for the DICOM file adapter: writes a small text file naming the instance, or fails
// like a full disk; counts what it saw.
#pragma once

#include <atomic>
#include <fstream>
#include <functional>
#include <string>

#include "acquisition/framework/AcquisitionTestHooks.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition::testing {

class FakeDicomStore : public DicomFileStoreForTesting
{
public:
  bool CanCreate() override { return canCreate; }
  bool Write(VemraDental::DataModule::InstanceDataRow* instance,
             const std::string& fileName) override
  {
    ++writes;
    if (inspect) {
      inspect(instance);
    }
    if (fail) {
      win32::SetLastError(win32::ERROR_DISK_FULL);
      return false;
    }
    std::ofstream file(win32::NativePath(fileName));
    file << instance->SOPInstanceUID.GetValue() << "\n"
         << instance->InstanceNumber.GetValue() << "\n";
    return static_cast<bool>(file);
  }

  std::atomic<bool> canCreate{true};
  std::atomic<bool> fail{false};
  std::atomic<int> writes{0};
  // Called on the writing thread with the completed row, before the file is made.
  std::function<void(VemraDental::DataModule::InstanceDataRow*)> inspect;
};

} // namespace velor::acquisition::testing
