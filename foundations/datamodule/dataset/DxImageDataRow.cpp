#include "foundations/datamodule/dataset/DxImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
DxImageDataRow::DxImageDataRow()
{
  CalibrationImage = BooleanDataType(0);
  Solvex_ProgramUID.Generate(UIDKind::ProgramUID, "");
  rowType_ = DataRowTypeDxImage;
}

DxImageDataRow::~DxImageDataRow()
{
  ClearOwn();
}

void DxImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      ImageLaterality, AnatomicRegionSequence, PixelIntensityRelationship,
      PixelIntensityRelationshipSign, CalibrationImage, AcquisitionDeviceProcessingCode,
      PositionerType, PositionerPrimaryAngle, PositionerSecondaryAngle, KVP, ExposureTime,
      ImageAreaDoseProduct, XRayTubeCurrentInuA, RelativeXRayExposure, CollimatorShape,
      CollimatorLeftVerticalEdge, CollimatorRightVerticalEdge, CollimatorUpperHorizontalEdge,
      CollimatorLowerHorizontalEdge, CenterOfCircularCollimator, RadiusOfCircularCollimator,
      VerticesOfThePolygonalCollimator, Solvex_ProgramNumber, Solvex_ProgramUID, Solvex_ImageZones,
      Solvex_PanoramicImageType, Solvex_PanoramicAcquisitionMode, Solvex_DentalArchType,
      Solvex_DentalArchSize, Solvex_DentalArchShape, Solvex_ImageLayerPosition,
      Solvex_TrajectoryVersion, Solvex_DarkValue, Solvex_SaturationValue,
      Solvex_PositionOfSourceProjection, Solvex_SourceDetectorTiltMatrix, DistanceSourceToIsocenter,
      DistanceSourceToDetector, Solvex_HeadClampRingPosition, ImageToEquipmentMappingMatrix,
      Solvex_PositionOfIsocenterProjection, PositionerIsocenterDetectorRotationAngle);
}

void DxImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void DxImageDataRow::AssignOwn(const DxImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ImageLaterality, other.ImageLaterality);
  AssignMember(AnatomicRegionSequence, other.AnatomicRegionSequence);
  AssignMember(PixelIntensityRelationship, other.PixelIntensityRelationship);
  AssignMember(PixelIntensityRelationshipSign, other.PixelIntensityRelationshipSign);
  AssignMember(CalibrationImage, other.CalibrationImage);
  AssignMember(AcquisitionDeviceProcessingCode, other.AcquisitionDeviceProcessingCode);
  AssignMember(PositionerType, other.PositionerType);
  AssignMember(PositionerPrimaryAngle, other.PositionerPrimaryAngle);
  AssignMember(PositionerSecondaryAngle, other.PositionerSecondaryAngle);
  AssignMember(KVP, other.KVP);
  AssignMember(ExposureTime, other.ExposureTime);
  AssignMember(ImageAreaDoseProduct, other.ImageAreaDoseProduct);
  AssignMember(XRayTubeCurrentInuA, other.XRayTubeCurrentInuA);
  AssignMember(RelativeXRayExposure, other.RelativeXRayExposure);
  AssignMember(CollimatorShape, other.CollimatorShape);
  AssignMember(CollimatorLeftVerticalEdge, other.CollimatorLeftVerticalEdge);
  AssignMember(CollimatorRightVerticalEdge, other.CollimatorRightVerticalEdge);
  AssignMember(CollimatorUpperHorizontalEdge, other.CollimatorUpperHorizontalEdge);
  AssignMember(CollimatorLowerHorizontalEdge, other.CollimatorLowerHorizontalEdge);
  AssignMember(CenterOfCircularCollimator, other.CenterOfCircularCollimator);
  AssignMember(RadiusOfCircularCollimator, other.RadiusOfCircularCollimator);
  AssignMember(VerticesOfThePolygonalCollimator, other.VerticesOfThePolygonalCollimator);
  AssignMember(Solvex_ProgramNumber, other.Solvex_ProgramNumber);
  AssignMember(Solvex_ProgramUID, other.Solvex_ProgramUID);
  AssignMember(Solvex_ImageZones, other.Solvex_ImageZones);
  AssignMember(Solvex_PanoramicImageType, other.Solvex_PanoramicImageType);
  AssignMember(Solvex_PanoramicAcquisitionMode, other.Solvex_PanoramicAcquisitionMode);
  AssignMember(Solvex_DentalArchType, other.Solvex_DentalArchType);
  AssignMember(Solvex_DentalArchSize, other.Solvex_DentalArchSize);
  AssignMember(Solvex_DentalArchShape, other.Solvex_DentalArchShape);
  AssignMember(Solvex_ImageLayerPosition, other.Solvex_ImageLayerPosition);
  AssignMember(Solvex_TrajectoryVersion, other.Solvex_TrajectoryVersion);
  AssignMember(Solvex_DarkValue, other.Solvex_DarkValue);
  AssignMember(Solvex_SaturationValue, other.Solvex_SaturationValue);
  AssignMember(Solvex_PositionOfSourceProjection, other.Solvex_PositionOfSourceProjection);
  AssignMember(Solvex_SourceDetectorTiltMatrix, other.Solvex_SourceDetectorTiltMatrix);
  AssignMember(DistanceSourceToIsocenter, other.DistanceSourceToIsocenter);
  AssignMember(DistanceSourceToDetector, other.DistanceSourceToDetector);
  AssignMember(Solvex_HeadClampRingPosition, other.Solvex_HeadClampRingPosition);
  AssignMember(ImageToEquipmentMappingMatrix, other.ImageToEquipmentMappingMatrix);
  AssignMember(Solvex_PositionOfIsocenterProjection, other.Solvex_PositionOfIsocenterProjection);
  AssignMember(PositionerIsocenterDetectorRotationAngle,
               other.PositionerIsocenterDetectorRotationAngle);
}

DxImageDataRow& DxImageDataRow::operator=(const DxImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
