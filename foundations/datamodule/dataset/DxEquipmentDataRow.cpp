/*
 * Sets the row type and clears and copies the detector attributes. One attribute list drives both
 * clearing and copying, so the two cover the same members, and the base class handles its own
 * part.
 */
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
DxEquipmentDataRow::DxEquipmentDataRow()
{
  FieldOfViewHorizontalFlip = BooleanDataType(0);
  // Replaces the type set by the base constructor; both types map to DataRowKindEquipment.
  rowType_ = DataRowTypeDxEquipment;
}

DxEquipmentDataRow::~DxEquipmentDataRow()
{
  ClearOwn();
}

void DxEquipmentDataRow::ClearOwn()
{
  VELOR_DX_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void DxEquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    EquipmentDataRow::Clear(true);
}

void DxEquipmentDataRow::AssignOwn(const DxEquipmentDataRow& other)
{
  VELOR_DX_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

DxEquipmentDataRow& DxEquipmentDataRow::operator=(const DxEquipmentDataRow& other)
{
  // Without this test, ClearOwn would wipe the source before it is copied.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  EquipmentDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
