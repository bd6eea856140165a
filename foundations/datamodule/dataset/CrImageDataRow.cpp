#include "foundations/datamodule/dataset/CrImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CrImageDataRow::CrImageDataRow()
{
  rowType_ = DataRowTypeCrImage;
}

CrImageDataRow::~CrImageDataRow()
{
  ClearOwn();
}

void CrImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      ImagerPixelSpacing, KVP, ExposureTime, XRayTubeCurrentInuA, AnatomicRegionSequence,
      PrimaryAnatomicStructureSequence, PixelSpacing, PixelSpacingCalibrationType,
      PixelSpacingCalibrationDescription, Ilmo_HolderType, Ilmo_HolderPosition);
}

void CrImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void CrImageDataRow::AssignOwn(const CrImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ImagerPixelSpacing, other.ImagerPixelSpacing);
  AssignMember(KVP, other.KVP);
  AssignMember(ExposureTime, other.ExposureTime);
  AssignMember(XRayTubeCurrentInuA, other.XRayTubeCurrentInuA);
  AssignMember(AnatomicRegionSequence, other.AnatomicRegionSequence);
  AssignMember(PrimaryAnatomicStructureSequence, other.PrimaryAnatomicStructureSequence);
  AssignMember(PixelSpacing, other.PixelSpacing);
  AssignMember(PixelSpacingCalibrationType, other.PixelSpacingCalibrationType);
  AssignMember(PixelSpacingCalibrationDescription, other.PixelSpacingCalibrationDescription);
  AssignMember(Ilmo_HolderType, other.Ilmo_HolderType);
  AssignMember(Ilmo_HolderPosition, other.Ilmo_HolderPosition);
}

CrImageDataRow& CrImageDataRow::operator=(const CrImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
