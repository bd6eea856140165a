// Instance row of an X-ray 3-D craniofacial image.
#pragma once

#include "foundations/datamodule/blocks/XRay3DCraniofacialAcquisitionDataType.h"
#include "foundations/datamodule/blocks/XRay3DCraniofacialFunctionalGroupsDataType.h"
#include "foundations/datamodule/blocks/XRay3DReconstructionDataType.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/FixedSizeMultiDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {
// The row describes a multi-frame image: values common to all frames sit in one shared group,
// values that differ sit in a list of per-frame groups, and the reconstruction and acquisition
// lists describe how the volume came about.
class XRay3DCraniofacialImageDataRow : public ImageDataRow
{
public:
  XRay3DCraniofacialImageDataRow();
  ~XRay3DCraniofacialImageDataRow() override;

  void Clear(bool includeBases) override;
  XRay3DCraniofacialImageDataRow& operator=(const XRay3DCraniofacialImageDataRow& other);

  // A 4 by 4 matrix holds rotation, scaling and translation together, taking image positions into
  // equipment coordinates; the next attribute identifies which equipment coordinate system is
  // meant.
  MatrixDataType<NumberDataType<double>, 4, 4> ImageToEquipmentMappingMatrix;
  CodedStringDataType<EquipmentCoordinateSystemIdentification::Enum>
      EquipmentCoordinateSystemIdentification;
  CodedStringDataType<PixelPresentation::Enum> PixelPresentation;
  CodedStringDataType<VolumetricProperties::Enum> VolumetricProperties;
  CodedStringDataType<VolumeBasedCalculationTechnique::Enum> VolumeBasedCalculationTechnique;
  CodedStringDataType<ContentQualification::Enum> ContentQualification;
  CoreMultiDataType<XRay3DReconstructionDataType, unsigned> XRay3DReconstructionSequence;
  // Exactly one item, and the constructor marks it as shared, so the item is reachable through
  // GetItem on a new row.
  SingleSequenceItemDataType<XRay3DCraniofacialFunctionalGroupsDataType>
      SharedFunctionalGroupsSequence;
  // Items correspond to frames by position, so the order of this list must follow the order of the
  // frames.
  CoreMultiDataType<XRay3DCraniofacialFunctionalGroupsDataType, unsigned>
      PerFrameFunctionalGroupsSequence;
  // DICOM counts frames from 1, so frame number 1 belongs to the first per-frame item, at index 0.
  NumberDataType<int> RepresentativeFrameNumber;
  CoreMultiDataType<XRay3DCraniofacialAcquisitionDataType, unsigned> XRay3DAcquisitionSequence;

private:
  void ClearOwn();
  void AssignOwn(const XRay3DCraniofacialImageDataRow& other);
};
} // namespace VemraDental::DataModule
