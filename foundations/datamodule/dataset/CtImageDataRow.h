// Instance row of a CT image.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// Adds slice geometry, exposure and detector attributes to ImageDataRow. A member left out of the
// CT attribute list would be skipped by Clear and by assignment.
class CtImageDataRow : public ImageDataRow
{
public:
  CtImageDataRow();
  ~CtImageDataRow() override;

  void Clear(bool includeBases) override;
  // Not virtual: assigning through an ImageDataRow reference copies none of the members below.
  CtImageDataRow& operator=(const CtImageDataRow& other);

  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> PixelSpacing;
  // Six direction cosines in DICOM, first for the row and then for the column direction: 1, 0, 0,
  // 0, 1, 0 describes an unrotated axial slice.
  MultiCodedStringDataType<NumberDataType<double>, DirectionCosines::Enum> ImageOrientationPatient;
  // In DICOM, the x, y and z position in millimetres of the centre of the first pixel transmitted;
  // together with the orientation and PixelSpacing it places each pixel in space.
  MultiCodedStringDataType<NumberDataType<double>, PositionCoordinates::Enum> ImagePositionPatient;
  NumberDataType<double> SliceThickness;
  NumberDataType<double> SliceLocation;
  NumberDataType<double> KVP;
  NumberDataType<int> ExposureTime;
  NumberDataType<double> ImageAreaDoseProduct;
  NumberDataType<double> XRayTubeCurrentInuA;
  AnatomicElementDataType<AnatomicRegion> AnatomicRegionSequence;
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned>
      PrimaryAnatomicStructureSequence;
  // Four by four, so that one matrix can hold a rotation and a translation in homogeneous
  // coordinates.
  MatrixDataType<NumberDataType<double>, 4, 4> ImageToEquipmentMappingMatrix;
  NumberDataType<int> Solvex_ProgramNumber;
  UIDDataType Solvex_ProgramUID;
  CodedStringDataType<DetectorType::Enum> DetectorType;
  WStringDataType DetectorID;
  WStringDataType DetectorManufacturerName;
  WStringDataType DetectorManufacturersModelName;
  DateTimeDataType DateOfLastDetectorCalibration;

private:
  void ClearOwn();
  void AssignOwn(const CtImageDataRow& other);
};
} // namespace VemraDental::DataModule
