/*
 * Sets up a digital X-ray image row and clears or copies its own attributes, leaving the rest to
 * ImageDataRow. An assignment empties this class's fields, copies them from the source, then lets
 * the base copy its part.
 */
#include "foundations/datamodule/dataset/DxImageDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
DxImageDataRow::DxImageDataRow()
{
  CalibrationImage = BooleanDataType(0);
  // Runs once for each constructed row; neither Clear nor operator= calls Generate again.
  Solvex_ProgramUID.Generate(UIDKind::ProgramUID, "");
  rowType_ = DataRowTypeDxImage;
}

DxImageDataRow::~DxImageDataRow()
{
  ClearOwn();
}

void DxImageDataRow::ClearOwn()
{
  VELOR_DX_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void DxImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void DxImageDataRow::AssignOwn(const DxImageDataRow& other)
{
  VELOR_DX_IMAGE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

DxImageDataRow& DxImageDataRow::operator=(const DxImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
