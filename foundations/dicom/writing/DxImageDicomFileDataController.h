// Controller of the digital X-ray SOP classes (for presentation and for processing), base of the
// intra-oral one: DX series, detector equipment and monochrome unsigned images.
#pragma once

#include "foundations/dicom/writing/GeneralImageDicomFileDataController.h"

namespace VemraDental::DataModule {
class ImageDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DxImageDicomFileDataController : public GeneralImageDicomFileDataController
{
public:
  DxImageDicomFileDataController() = default;
  ~DxImageDicomFileDataController() override = default;

  bool Validate(DataRow* row) override;
  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteEquipment(EquipmentDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;
  bool CompleteStudy(StudyDataRow* row) override;
  bool CompletePatient(PatientDataRow* row) override;
  bool AddError(int32_t severity, int32_t kind, int32_t attributeId,
                const std::string& text) override;

protected:
  // Image Type holds two values, the third (when any) empty.
  void CompleteImageType(ImageDataRow& image);
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
