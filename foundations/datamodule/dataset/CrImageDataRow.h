// Instance row of a computed radiography image.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// Adds the CR attributes to those of ImageDataRow. A new member also has to enter the CR attribute
// list, or Clear and assignment would pass it by.
class CrImageDataRow : public ImageDataRow
{
public:
  CrImageDataRow();
  ~CrImageDataRow() override;

  // With false, the ImageDataRow part keeps its values; with true, it is cleared after the CR
  // members.
  void Clear(bool includeBases) override;
  CrImageDataRow& operator=(const CrImageDataRow& other);

  // In DICOM this spacing applies at the detector plane, while PixelSpacing may be calibrated for
  // magnification, as the two calibration members describe.
  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> ImagerPixelSpacing;
  NumberDataType<double> KVP;
  NumberDataType<int> ExposureTime;
  // Microamperes, not milliamperes: a tube current of 7 mA is 7000 here.
  NumberDataType<double> XRayTubeCurrentInuA;
  AnatomicElementDataType<AnatomicRegion> AnatomicRegionSequence;
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned>
      PrimaryAnatomicStructureSequence;
  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> PixelSpacing;
  CodedStringDataType<PixelSpacingCalibrationType::Enum> PixelSpacingCalibrationType;
  WStringDataType PixelSpacingCalibrationDescription;
  WStringDataType Ilmo_HolderType;
  NumberDataType<int> Ilmo_HolderPosition;

private:
  void ClearOwn();
  void AssignOwn(const CrImageDataRow& other);
};
} // namespace VemraDental::DataModule
