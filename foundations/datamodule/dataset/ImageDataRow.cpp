#include "foundations/datamodule/dataset/ImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ImageDataRow::ImageDataRow()
{
  LossyImageCompression = BooleanDataType(1);
  IconImage.SetIconImage(true);
  rowType_ = DataRowTypeImage;
}

ImageDataRow::~ImageDataRow()
{
  ClearOwn();
}

void ImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(PatientOrientation, ContentDateTime, ImageType, AcquisitionNumber,
                                  AcquisitionDateTime, SourceImageSequence, ImagesInAcquisition,
                                  ImageComments, QualityControlImage, BurnedInAnnotation,
                                  LossyImageCompression, LossyImageCompressionRatio,
                                  LossyImageCompressionMethod, IconImage, PresentationLUTShape,
                                  NumberOfFrames, ImagePixel, Solvex_PrivateCreatorID);
}

void ImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    InstanceDataRow::Clear(true);
}

void ImageDataRow::AssignOwn(const ImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PatientOrientation, other.PatientOrientation);
  AssignMember(ContentDateTime, other.ContentDateTime);
  AssignMember(ImageType, other.ImageType);
  AssignMember(AcquisitionNumber, other.AcquisitionNumber);
  AssignMember(AcquisitionDateTime, other.AcquisitionDateTime);
  AssignMember(SourceImageSequence, other.SourceImageSequence);
  AssignMember(ImagesInAcquisition, other.ImagesInAcquisition);
  AssignMember(ImageComments, other.ImageComments);
  AssignMember(QualityControlImage, other.QualityControlImage);
  AssignMember(BurnedInAnnotation, other.BurnedInAnnotation);
  AssignMember(LossyImageCompression, other.LossyImageCompression);
  AssignMember(LossyImageCompressionRatio, other.LossyImageCompressionRatio);
  AssignMember(LossyImageCompressionMethod, other.LossyImageCompressionMethod);
  AssignMember(IconImage, other.IconImage);
  AssignMember(PresentationLUTShape, other.PresentationLUTShape);
  AssignMember(NumberOfFrames, other.NumberOfFrames);
  AssignMember(ImagePixel, other.ImagePixel);
  AssignMember(Solvex_PrivateCreatorID, other.Solvex_PrivateCreatorID);
}

ImageDataRow& ImageDataRow::operator=(const ImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  InstanceDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
