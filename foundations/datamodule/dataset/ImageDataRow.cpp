/*
 * Fills, clears and copies the image level of an instance row. Each operation handles the
 * attributes in the image list itself and calls InstanceDataRow for the level below, while
 * construction and destruction run through the class chain by themselves.
 */
#include "foundations/datamodule/dataset/ImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ImageDataRow::ImageDataRow()
{
  LossyImageCompression = BooleanDataType(1);
  // IconImage and ImagePixel share one type, so this flag is what tells the icon apart.
  IconImage.SetIconImage(true);
  rowType_ = DataRowTypeImage;
}

ImageDataRow::~ImageDataRow()
{
  ClearOwn();
}

void ImageDataRow::ClearOwn()
{
  VELOR_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void ImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    InstanceDataRow::Clear(true);
}

void ImageDataRow::AssignOwn(const ImageDataRow& other)
{
  VELOR_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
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
