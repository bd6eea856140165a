// Equipment row of digital and intra-oral X-ray images: the detector attributes.
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// Adds detector and pixel spacing attributes to the general equipment row. EquipmentDataTable
// makes this class for the digital and intra-oral X-ray SOP classes. Clear and operator= work from
// a separate attribute list, so a field declared here is cleared and copied only when that list
// names it.
class DxEquipmentDataRow : public EquipmentDataRow
{
public:
  DxEquipmentDataRow();
  ~DxEquipmentDataRow() override;

  void Clear(bool includeBases) override;
  // Written by hand because DataRow deletes its copy assignment, which would make the implied one
  // here deleted too. Rows still cannot be copy constructed.
  DxEquipmentDataRow& operator=(const DxEquipmentDataRow& other);

  // Spacing at the detector, where magnification makes it larger than the spacing in the patient.
  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> ImagerPixelSpacing;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> FieldOfViewOrigin;
  NumberDataType<double> FieldOfViewRotation;
  BooleanDataType FieldOfViewHorizontalFlip{0};
  // The field has the same name as the scope of its enumeration. Before :: the compiler ignores
  // data members, so the enumeration is still found.
  CodedStringDataType<DetectorType::Enum> DetectorType;
  WStringDataType DetectorID;
  WStringDataType DetectorManufacturerName;
  WStringDataType DetectorManufacturersModelName;
  DateTimeDataType DateTimeOfLastDetectorCalibration;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> DetectorBinning;
  CodedStringDataType<DetectorActiveShape::Enum> DetectorActiveShape;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> DetectorActiveDimensions;
  WStringDataType DetectorMode;
  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> PixelSpacing;
  CodedStringDataType<PixelSpacingCalibrationType::Enum> PixelSpacingCalibrationType;
  WStringDataType PixelSpacingCalibrationDescription;

private:
  void ClearOwn();
  void AssignOwn(const DxEquipmentDataRow& other);
};
} // namespace VemraDental::DataModule
