#include "foundations/datamodule/dataset/CtImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CtImageDataRow::CtImageDataRow()
{
  rowType_ = DataRowTypeCtImage;
}

CtImageDataRow::~CtImageDataRow()
{
  ClearOwn();
}

void CtImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      PixelSpacing, ImageOrientationPatient, ImagePositionPatient, SliceThickness, SliceLocation,
      KVP, ExposureTime, ImageAreaDoseProduct, XRayTubeCurrentInuA, AnatomicRegionSequence,
      PrimaryAnatomicStructureSequence, ImageToEquipmentMappingMatrix, Solvex_ProgramNumber,
      Solvex_ProgramUID, DetectorType, DetectorID, DetectorManufacturerName,
      DetectorManufacturersModelName, DateOfLastDetectorCalibration);
}

void CtImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void CtImageDataRow::AssignOwn(const CtImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PixelSpacing, other.PixelSpacing);
  AssignMember(ImageOrientationPatient, other.ImageOrientationPatient);
  AssignMember(ImagePositionPatient, other.ImagePositionPatient);
  AssignMember(SliceThickness, other.SliceThickness);
  AssignMember(SliceLocation, other.SliceLocation);
  AssignMember(KVP, other.KVP);
  AssignMember(ExposureTime, other.ExposureTime);
  AssignMember(ImageAreaDoseProduct, other.ImageAreaDoseProduct);
  AssignMember(XRayTubeCurrentInuA, other.XRayTubeCurrentInuA);
  AssignMember(AnatomicRegionSequence, other.AnatomicRegionSequence);
  AssignMember(PrimaryAnatomicStructureSequence, other.PrimaryAnatomicStructureSequence);
  AssignMember(ImageToEquipmentMappingMatrix, other.ImageToEquipmentMappingMatrix);
  AssignMember(Solvex_ProgramNumber, other.Solvex_ProgramNumber);
  AssignMember(Solvex_ProgramUID, other.Solvex_ProgramUID);
  AssignMember(DetectorType, other.DetectorType);
  AssignMember(DetectorID, other.DetectorID);
  AssignMember(DetectorManufacturerName, other.DetectorManufacturerName);
  AssignMember(DetectorManufacturersModelName, other.DetectorManufacturersModelName);
  AssignMember(DateOfLastDetectorCalibration, other.DateOfLastDetectorCalibration);
}

CtImageDataRow& CtImageDataRow::operator=(const CtImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
