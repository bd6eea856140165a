/*
 * Sets up, clears and copies the row of a 3-D craniofacial image, using a macro table for its own
 * attributes and ImageDataRow for the inherited ones.
 */
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
XRay3DCraniofacialImageDataRow::XRay3DCraniofacialImageDataRow()
{
  // Shared and per-frame groups use the same item type, so the item itself has to be told that it
  // plays the shared role.
  SharedFunctionalGroupsSequence.GetItem().SetShared(true);
  rowType_ = DataRowTypeXRay3DCraniofacialImage;
}

XRay3DCraniofacialImageDataRow::~XRay3DCraniofacialImageDataRow()
{
  ClearOwn();
}

void XRay3DCraniofacialImageDataRow::ClearOwn()
{
  VELOR_XRAY3D_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void XRay3DCraniofacialImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void XRay3DCraniofacialImageDataRow::AssignOwn(const XRay3DCraniofacialImageDataRow& other)
{
  VELOR_XRAY3D_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

XRay3DCraniofacialImageDataRow&
XRay3DCraniofacialImageDataRow::operator=(const XRay3DCraniofacialImageDataRow& other)
{
  // Guards the steps below, which empty the target before reading the source.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
