// Controller of the computed-radiography SOP class: the general image checks, plus the type-2
// attributes of the CR modules written empty when unknown.
#pragma once

#include "foundations/dicom/writing/GeneralImageDicomFileDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class CrImageDicomFileDataController : public GeneralImageDicomFileDataController
{
public:
  CrImageDicomFileDataController() = default;
  ~CrImageDicomFileDataController() override = default;

  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
