/*
 * Runs one CR attribute list through either a clear macro or an assign macro, so that the
 * destructor, Clear and assignment cover the same members; the ImageDataRow part is handled
 * separately.
 */
#include "foundations/datamodule/dataset/CrImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
CrImageDataRow::CrImageDataRow()
{
  rowType_ = DataRowTypeCrImage;
}

CrImageDataRow::~CrImageDataRow()
{
  ClearOwn();
}

void CrImageDataRow::ClearOwn()
{
  VELOR_CR_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void CrImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void CrImageDataRow::AssignOwn(const CrImageDataRow& other)
{
  VELOR_CR_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

CrImageDataRow& CrImageDataRow::operator=(const CrImageDataRow& other)
{
  // Without this check a self-assignment would empty the row in ClearOwn before AssignOwn reads
  // it.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
