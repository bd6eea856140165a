// Controller of the CT image SOP class: CT series with a frame of reference, axial image types
// and 16-bit monochrome pixels in Hounsfield units.
#pragma once

#include "foundations/dicom/writing/GeneralImageDicomFileDataController.h"

namespace VemraDental::DataModule {
class ImageDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class CtImageDicomFileDataController : public GeneralImageDicomFileDataController
{
public:
  CtImageDicomFileDataController() = default;
  ~CtImageDicomFileDataController() override = default;

  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;

private:
  // Image Type holds ORIGINAL or DERIVED, PRIMARY or SECONDARY, AXIAL or LOCALIZER, nothing more.
  void CompleteImageType(ImageDataRow& image);
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
