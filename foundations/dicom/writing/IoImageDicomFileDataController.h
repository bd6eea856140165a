// Controller of the intra-oral X-ray SOP classes: the DX rules with the intra-oral defaults.
#pragma once

#include "foundations/dicom/writing/DxImageDicomFileDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class IoImageDicomFileDataController : public DxImageDicomFileDataController
{
public:
  IoImageDicomFileDataController() = default;
  ~IoImageDicomFileDataController() override = default;

  bool Validate(DataRow* row) override;
  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteEquipment(EquipmentDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;
  bool CompleteStudy(StudyDataRow* row) override;
  bool CompletePatient(PatientDataRow* row) override;
  bool AddError(int32_t severity, int32_t kind, int32_t attributeId,
                const std::string& text) override;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
