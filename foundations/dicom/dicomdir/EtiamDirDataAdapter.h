// The DICOMDIR adapter over the access library (adapter type 3): it reads a directory's patient,
// study, series and image records into rows and writes a new DICOMDIR over the files of its
// folder.
#pragma once

#include "foundations/dicom/reading/DicomDirDataAdapter.h"

#include <cstdint>
#include <memory>
#include <string>

class DCT_Node;

namespace velor::dcmacc {
class DicomDirectory;
struct DirectoryRecord;
} // namespace velor::dcmacc

namespace VemraDental::DataModule {
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class EtiamDirDataAdapter : public DicomDirDataAdapter
{
public:
  explicit EtiamDirDataAdapter(const std::string& path);
  // Closes the open directory.
  ~EtiamDirDataAdapter() override;

  // Whether the access library can be loaded.
  bool IsInitialized() override;
  // Closes the open directory; the write state and the character set stay.
  bool CloseDataSet() override;
  bool IsDicomDir() override;
  bool OpenDirectory(int32_t mode) override;
  bool CloseDirectory() override;
  // Every record of the open directory, depth first; stops at the first record that fails (rows
  // already added stay). A leaf whose file ID could lead outside the directory's folder fails.
  bool ReadDirectory(PatientDataSet* target) override;
  bool CreateDirectory(int32_t profile) override;

private:
  using Record = velor::dcmacc::DirectoryRecord;

  bool ReadPatient(PatientDataSet* target, Record* record);
  bool ReadStudy(PatientDataSet* target, PatientDataRow* patient, Record* record);
  bool ReadSeries(PatientDataSet* target, StudyDataRow* study, Record* record);
  bool ReadImage(PatientDataSet* target, SeriesDataRow* series, Record* record);

  velor::dcmacc::DicomDirectory* directory_ = nullptr;
};

// The constructor the adapter factory registers for type 3.
std::unique_ptr<DataAdapter> NewEtiamDirDataAdapter(const std::string& path);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
