// Controller of the intra-oral X-ray SOP classes: the DX rules with the intra-oral defaults.
#pragma once

#include "foundations/dicom/writing/DxImageDicomFileDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class IoImageDicomFileDataController : public DxImageDicomFileDataController
{
public:
  IoImageDicomFileDataController() = default;
  ~IoImageDicomFileDataController() override = default;

  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
