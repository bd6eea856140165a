/*
 * Adds the intra-oral level on top of DxImageDataRow: clearing and copying treat the own
 * attributes here and pass the remainder to that base.
 */
#include "foundations/datamodule/dataset/IoImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
IoImageDataRow::IoImageDataRow()
{
  // Base constructors have already stored their own type; the most derived constructor runs last,
  // so its value stays.
  rowType_ = DataRowTypeIoImage;
}

IoImageDataRow::~IoImageDataRow()
{
  ClearOwn();
}

void IoImageDataRow::ClearOwn()
{
  VELOR_IO_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void IoImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    DxImageDataRow::Clear(true);
}

void IoImageDataRow::AssignOwn(const IoImageDataRow& other)
{
  VELOR_IO_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

IoImageDataRow& IoImageDataRow::operator=(const IoImageDataRow& other)
{
  if (this == &other)
    return *this;
  // Own attributes are emptied first and filled again after the base part has been copied.
  ClearOwn();
  DxImageDataRow::operator=(other);
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
