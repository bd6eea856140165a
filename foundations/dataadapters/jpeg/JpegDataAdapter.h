#pragma once

#include <string>

#include "foundations/dataadapters/framework/DataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {

// One JPEG image file as a patient data set: an anonymous patient, a study, a series of modality
// OT, an equipment and a lossy-compressed image instance of the SOP class the caller chooses;
// writing stores one image instance as the file. Every failure is a false answer; no error code
// is set.
class JpegDataAdapter : public DataAdapter
{
public:
  explicit JpegDataAdapter(const std::string& path);
  ~JpegDataAdapter() override;

  // sopClass: the class of the new rows; 0 gives secondary capture.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  bool FillRows(DataSet* target) override;
  // Exactly one image instance with frames, encoded as JPEG (codec by BitsStored) into the file.
  bool WriteInstances(DataCollection<InstanceDataRow*>& instances) override;
  // The instance rows of a patient data set through WriteInstances; its result.
  bool Update(DataSet* dataSet) override;

  const std::string& GetPath() const { return path_; }

private:
  std::string path_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
