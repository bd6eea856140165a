// The base of the DICOMDIR adapters: reading a directory into patient, study, series and instance
// rows and writing a new one, over the directory operations that a back end supplies.
#pragma once

#include "foundations/dicom/reading/DicomDataAdapter.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDirDataAdapter : public DicomDataAdapter
{
public:
  explicit DicomDirDataAdapter(const std::string& path);
  ~DicomDirDataAdapter() override;

  // Empties the collection, reads the directory into the data set and hands over every instance
  // row of the data set. The further arguments are not used.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  // Clears the data set, then opens, reads and closes the directory; false for a data set that
  // is not a patient data set.
  bool FillRows(DataSet* target) override;
  bool UpdateRow(DataRow* row) override;
  bool SaveRow(DataRow* row) override;
  // Writes a new DICOMDIR with the media application profile (1 to 4; 0 keeps the text the
  // back end was given).
  bool UpdateDirectory(int32_t profile) override;
  // The directory writer's own name for the slot above.
  bool WriteDirectory(int32_t profile) { return UpdateDirectory(profile); }
  bool PrepareWrite(InstanceDataRow* instance, TransferSyntax::Enum* transferSyntax) override;

  // The directory operations of the back ends.
  virtual bool IsDicomDir() = 0;
  // Mode 0 opens the adapter's DICOMDIR for reading; any other mode only records itself.
  virtual bool OpenDirectory(int32_t mode) = 0;
  virtual bool CloseDirectory() = 0;
  // Adds a patient, study, series and instance row for every record of the open directory.
  virtual bool ReadDirectory(PatientDataSet* target) = 0;
  virtual bool CreateDirectory(int32_t profile) = 0;

  const std::string& GetPath() const { return path_; }
  int32_t GetOpenMode() const { return openMode_; }

protected:
  void SetOpenMode(int32_t mode) { openMode_ = mode; }

private:
  std::string path_;
  int32_t openMode_ = 0;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
