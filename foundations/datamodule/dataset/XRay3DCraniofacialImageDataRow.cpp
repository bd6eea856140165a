#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
XRay3DCraniofacialImageDataRow::XRay3DCraniofacialImageDataRow()
{
  SharedFunctionalGroupsSequence.GetItem().SetShared(true);
  rowType_ = DataRowTypeXRay3DCraniofacialImage;
}

XRay3DCraniofacialImageDataRow::~XRay3DCraniofacialImageDataRow()
{
  ClearOwn();
}

void XRay3DCraniofacialImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(
      ImageToEquipmentMappingMatrix, EquipmentCoordinateSystemIdentification, PixelPresentation,
      VolumetricProperties, VolumeBasedCalculationTechnique, ContentQualification,
      XRay3DReconstructionSequence, SharedFunctionalGroupsSequence,
      PerFrameFunctionalGroupsSequence, RepresentativeFrameNumber, XRay3DAcquisitionSequence);
}

void XRay3DCraniofacialImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void XRay3DCraniofacialImageDataRow::AssignOwn(const XRay3DCraniofacialImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(ImageToEquipmentMappingMatrix, other.ImageToEquipmentMappingMatrix);
  AssignMember(EquipmentCoordinateSystemIdentification,
               other.EquipmentCoordinateSystemIdentification);
  AssignMember(PixelPresentation, other.PixelPresentation);
  AssignMember(VolumetricProperties, other.VolumetricProperties);
  AssignMember(VolumeBasedCalculationTechnique, other.VolumeBasedCalculationTechnique);
  AssignMember(ContentQualification, other.ContentQualification);
  AssignMember(XRay3DReconstructionSequence, other.XRay3DReconstructionSequence);
  AssignMember(SharedFunctionalGroupsSequence, other.SharedFunctionalGroupsSequence);
  AssignMember(PerFrameFunctionalGroupsSequence, other.PerFrameFunctionalGroupsSequence);
  AssignMember(RepresentativeFrameNumber, other.RepresentativeFrameNumber);
  AssignMember(XRay3DAcquisitionSequence, other.XRay3DAcquisitionSequence);
}

XRay3DCraniofacialImageDataRow&
XRay3DCraniofacialImageDataRow::operator=(const XRay3DCraniofacialImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
