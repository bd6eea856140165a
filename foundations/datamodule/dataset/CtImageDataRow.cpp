/*
 * Clears and copies the CT members of an image row through one attribute list, expanded with a
 * different macro for each job, and leaves the shared image members to ImageDataRow.
 */
#include "foundations/datamodule/dataset/CtImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CtImageDataRow::CtImageDataRow()
{
  rowType_ = DataRowTypeCtImage;
}

CtImageDataRow::~CtImageDataRow()
{
  ClearOwn();
}

void CtImageDataRow::ClearOwn()
{
  VELOR_CT_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void CtImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void CtImageDataRow::AssignOwn(const CtImageDataRow& other)
{
  VELOR_CT_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

CtImageDataRow& CtImageDataRow::operator=(const CtImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // AssignOwn expands just the CT list, so the inherited members need this explicit base call.
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
