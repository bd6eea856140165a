#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
DxEquipmentDataRow::DxEquipmentDataRow()
{
  FieldOfViewHorizontalFlip = BooleanDataType(0);
  rowType_ = DataRowTypeDxEquipment;
}

DxEquipmentDataRow::~DxEquipmentDataRow()
{
  ClearOwn();
}

void DxEquipmentDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      ImagerPixelSpacing, FieldOfViewOrigin, FieldOfViewRotation, FieldOfViewHorizontalFlip,
      DetectorType, DetectorID, DetectorManufacturerName, DetectorManufacturersModelName,
      DateTimeOfLastDetectorCalibration, DetectorBinning, DetectorActiveShape,
      DetectorActiveDimensions, DetectorMode, PixelSpacing, PixelSpacingCalibrationType,
      PixelSpacingCalibrationDescription);
}

void DxEquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    EquipmentDataRow::Clear(true);
}

void DxEquipmentDataRow::AssignOwn(const DxEquipmentDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ImagerPixelSpacing, other.ImagerPixelSpacing);
  AssignMember(FieldOfViewOrigin, other.FieldOfViewOrigin);
  AssignMember(FieldOfViewRotation, other.FieldOfViewRotation);
  AssignMember(FieldOfViewHorizontalFlip, other.FieldOfViewHorizontalFlip);
  AssignMember(DetectorType, other.DetectorType);
  AssignMember(DetectorID, other.DetectorID);
  AssignMember(DetectorManufacturerName, other.DetectorManufacturerName);
  AssignMember(DetectorManufacturersModelName, other.DetectorManufacturersModelName);
  AssignMember(DateTimeOfLastDetectorCalibration, other.DateTimeOfLastDetectorCalibration);
  AssignMember(DetectorBinning, other.DetectorBinning);
  AssignMember(DetectorActiveShape, other.DetectorActiveShape);
  AssignMember(DetectorActiveDimensions, other.DetectorActiveDimensions);
  AssignMember(DetectorMode, other.DetectorMode);
  AssignMember(PixelSpacing, other.PixelSpacing);
  AssignMember(PixelSpacingCalibrationType, other.PixelSpacingCalibrationType);
  AssignMember(PixelSpacingCalibrationDescription, other.PixelSpacingCalibrationDescription);
}

DxEquipmentDataRow& DxEquipmentDataRow::operator=(const DxEquipmentDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  EquipmentDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
