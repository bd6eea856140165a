// Instance row of a digital X-ray image.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/blocks/ImageZoneDataType.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/CollimatorShape.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

namespace VemraDental::DataModule {
// Adds to the image row how an X-ray image was taken: exposure, collimation, positioner angles,
// panoramic settings and the geometry of source and detector. The fields are public and nothing
// here checks them against each other, so code that fills them has to keep related ones
// consistent. Clear and operator= go through an attribute list, which has to name a new field
// before it is cleared or copied.
class DxImageDataRow : public ImageDataRow
{
public:
  DxImageDataRow();
  ~DxImageDataRow() override;

  // False clears only the fields of this class; true goes on through the base classes as well.
  void Clear(bool includeBases) override;
  DxImageDataRow& operator=(const DxImageDataRow& other);

  CodedStringDataType<Laterality::Enum> ImageLaterality;
  AnatomicElementDataType<AnatomicRegion> AnatomicRegionSequence;
  CodedStringDataType<PixelIntensityRelationship::Enum> PixelIntensityRelationship;
  // Tells whether pixel values rise or fall with X-ray intensity, so inverting the pixels means
  // changing this too.
  CodedNumberDataType<PixelIntensityRelationshipSign::Enum> PixelIntensityRelationshipSign;
  BooleanDataType CalibrationImage{0};
  WStringDataType AcquisitionDeviceProcessingCode;
  CodedStringDataType<PositionerType::Enum> PositionerType;
  NumberDataType<double> PositionerPrimaryAngle;
  NumberDataType<double> PositionerSecondaryAngle;
  NumberDataType<double> KVP;
  // In milliseconds and held as an integer, so a fraction of a millisecond is lost.
  NumberDataType<int> ExposureTime;
  NumberDataType<double> ImageAreaDoseProduct;
  // In microamperes: a tube current of 8 mA is stored as 8000.
  NumberDataType<double> XRayTubeCurrentInuA;
  NumberDataType<int> RelativeXRayExposure;
  // Can hold several shapes, as collimators may be combined. The four edges below describe a
  // rectangular one, the centre and radius a circular one, and the vertices a polygonal one.
  MultiCodedStringDataType<CodedStringDataType<CollimatorShape::Enum>, unsigned> CollimatorShape;
  NumberDataType<int> CollimatorLeftVerticalEdge;
  NumberDataType<int> CollimatorRightVerticalEdge;
  NumberDataType<int> CollimatorUpperHorizontalEdge;
  NumberDataType<int> CollimatorLowerHorizontalEdge;
  MultiCodedStringDataType<NumberDataType<int>, unsigned> CenterOfCircularCollimator;
  NumberDataType<int> RadiusOfCircularCollimator;
  // A flat list of row and column pairs, so a triangle takes six values.
  MultiCodedStringDataType<NumberDataType<int>, unsigned> VerticesOfThePolygonalCollimator;
  NumberDataType<int> Solvex_ProgramNumber;
  UIDDataType Solvex_ProgramUID;
  CoreMultiDataType<ImageZoneDataType, unsigned> Solvex_ImageZones;
  CodedStringDataType<PanoramicImageType::Enum> Solvex_PanoramicImageType;
  CodedStringDataType<PanoramicAcquisitionMode::Enum> Solvex_PanoramicAcquisitionMode;
  CodedStringDataType<DentalArchType::Enum> Solvex_DentalArchType;
  MultiCodedStringDataType<NumberDataType<int>, unsigned> Solvex_DentalArchSize;
  CodedStringDataType<DentalArchShape::Enum> Solvex_DentalArchShape;
  CodedStringDataType<ImageLayerPosition::Enum> Solvex_ImageLayerPosition;
  WStringDataType Solvex_TrajectoryVersion;
  NumberDataType<int> Solvex_DarkValue;
  NumberDataType<int> Solvex_SaturationValue;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> Solvex_PositionOfSourceProjection;
  // Three by three leaves no room for a translation, unlike the four by four mapping matrix below.
  MatrixDataType<NumberDataType<double>, 3, 3> Solvex_SourceDetectorTiltMatrix;
  NumberDataType<double> DistanceSourceToIsocenter;
  // Divided by the distance from source to isocenter, this gives the magnification at the
  // isocenter: 1500 mm over 1000 mm is 1.5.
  NumberDataType<double> DistanceSourceToDetector;
  MultiCodedStringDataType<NumberDataType<int>, unsigned> Solvex_HeadClampRingPosition;
  MatrixDataType<NumberDataType<double>, 4, 4> ImageToEquipmentMappingMatrix;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> Solvex_PositionOfIsocenterProjection;
  NumberDataType<double> PositionerIsocenterDetectorRotationAngle;

private:
  void ClearOwn();
  void AssignOwn(const DxImageDataRow& other);
};
} // namespace VemraDental::DataModule
