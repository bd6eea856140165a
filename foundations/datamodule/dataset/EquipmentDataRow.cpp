/*
 * Clears and copies the general equipment attributes, both from one attribute list. The derived
 * equipment rows call Clear and operator= here after dealing with their own fields.
 */
#include "foundations/datamodule/dataset/EquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
EquipmentDataRow::EquipmentDataRow()
{
  rowType_ = DataRowTypeEquipment;
}

EquipmentDataRow::~EquipmentDataRow()
{
  ClearOwn();
}

void EquipmentDataRow::ClearOwn()
{
  VELOR_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void EquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void EquipmentDataRow::AssignOwn(const EquipmentDataRow& other)
{
  VELOR_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

EquipmentDataRow& EquipmentDataRow::operator=(const EquipmentDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  // The chain of assignments ends here: the table, state, row type and attached object of the
  // target stay its own.
  return *this;
}
} // namespace VemraDental::DataModule
