#pragma once

#include <string>

#include "foundations/dataadapters/tiff/ImageFileDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {

// One JPEG image file as a patient data set: an anonymous patient, a study, a series of modality
// OT, an equipment and a lossy-compressed image instance of the SOP class the caller chooses;
// writing stores one image instance as the file. Update is the TIFF adapter's. Every failure is
// a false answer; no error code is set.
class JpegDataAdapter : public velor::dataadapters::ImageFileDataAdapter
{
public:
  explicit JpegDataAdapter(const std::string& path);
  ~JpegDataAdapter() override;

  // sopClass: the class of the new rows; 0 gives secondary capture.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  // Exactly one image instance with frames, encoded as JPEG (codec by BitsStored) into the file.
  bool WriteInstances(DataCollection<InstanceDataRow*>& instances) override;
};

} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
