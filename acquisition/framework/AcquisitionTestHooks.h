// Test seams of the acquisition framework; product code does not include this header.
#pragma once

#include <string>

namespace VemraDental::DataModule {
class InstanceDataRow;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

// Replaces the DICOM file adapter for the writer and for the device's start-up check.
class DicomFileStoreForTesting
{
public:
  virtual ~DicomFileStoreForTesting() = default;
  virtual bool CanCreate() = 0;
  virtual bool Write(VemraDental::DataModule::InstanceDataRow* instance,
                     const std::string& fileName) = 0;
};

// Null restores the adapter. The store is not owned.
void SetDicomFileStoreForTesting(DicomFileStoreForTesting* store);

} // namespace velor::acquisition
