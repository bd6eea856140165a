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

  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteEquipment(EquipmentDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;

protected:
  // Image Type holds two values, the third (when any) empty.
  void CompleteImageType(ImageDataRow& image);
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
