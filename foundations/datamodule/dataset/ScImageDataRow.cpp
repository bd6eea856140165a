/*
 * Gives secondary capture images their row type and handles their own attributes through a macro
 * table, while ImageDataRow clears and copies the rest.
 */
#include "foundations/datamodule/dataset/ScImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ScImageDataRow::ScImageDataRow()
{
  rowType_ = DataRowTypeScImage;
}

ScImageDataRow::~ScImageDataRow()
{
  ClearOwn();
}

void ScImageDataRow::ClearOwn()
{
  // Each table entry expands to a complete statement with its own semicolon, which is why none
  // follows the macro.
  VELOR_SC_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void ScImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void ScImageDataRow::AssignOwn(const ScImageDataRow& other)
{
  VELOR_SC_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

ScImageDataRow& ScImageDataRow::operator=(const ScImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
