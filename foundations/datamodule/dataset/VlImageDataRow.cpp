/*
 * Gives visible-light images their row type and clears and copies their anatomic attributes
 * through a macro table, leaving the rest to ImageDataRow.
 */
#include "foundations/datamodule/dataset/VlImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
VlImageDataRow::VlImageDataRow()
{
  rowType_ = DataRowTypeVlImage;
}

VlImageDataRow::~VlImageDataRow()
{
  ClearOwn();
}

void VlImageDataRow::ClearOwn()
{
  VELOR_VL_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void VlImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  // With false only the anatomic attributes are reset and the inherited image attributes stay;
  // with true the whole chain of bases is cleared.
  if (includeBases)
    ImageDataRow::Clear(true);
}

void VlImageDataRow::AssignOwn(const VlImageDataRow& other)
{
  VELOR_VL_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

VlImageDataRow& VlImageDataRow::operator=(const VlImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
