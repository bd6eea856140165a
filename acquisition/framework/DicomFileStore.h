// Where the plug-ins' DICOM files are made: the DICOM file adapter over the outside access
// library, created by the adapter factory.
#pragma once

#include <string>

namespace VemraDental::DataModule {
class InstanceDataRow;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

// Whether the DICOM file adapter over the access library can be made (the library is present).
bool CanCreateDicomFileAdapter();
// Loads the access library for the files to come (it stays loaded); false when it is missing.
bool LoadDicomFileStore();
// Writes the instance with its series, equipment, study and patient rows as a new file, explicit
// VR little endian. False when no adapter can be made or the write fails (the system error is
// left for win32::GetLastError).
bool WriteDicomInstance(VemraDental::DataModule::InstanceDataRow* instance,
                        const std::string& fileName);

} // namespace velor::acquisition
