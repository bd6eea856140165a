// The DICOM branch of the data controllers; it keeps no error list.
#pragma once

#include "foundations/dicom/writing/DataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomDataController : public DataController
{
public:
  DicomDataController() = default;
  ~DicomDataController() override = default;

  bool Validate(DataRow* row) override;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
