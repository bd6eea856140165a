#pragma once

#include <string>

#include "foundations/dataadapters/tiff/ImageFileDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

// One TIFF image file as a patient data set: reading builds an anonymous patient, a study, a
// series, an equipment and an image instance around the file's pixels, with the metadata record
// of the file's ImageDescription field moved into them; writing stores one image instance as the
// file (pixels only). Every failure is a false answer; no error code is set.
class TiffDataAdapter : public velor::dataadapters::ImageFileDataAdapter
{
public:
  explicit TiffDataAdapter(const std::string& path);
  ~TiffDataAdapter() override;

  // The SOP class argument is not read: the class comes from the file's metadata.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  // Exactly one image instance with frames, written as the adapter's file.
  bool WriteInstances(DataCollection<InstanceDataRow*>& instances) override;
};

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
