/*
 * Clears and copies the secondary capture attributes through one macro table from
 * RowAttributes.inc, expanded once with the clearing expander and once with the assigning one, and
 * leaves the remaining attributes to EquipmentDataRow.
 */
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ScEquipmentDataRow::ScEquipmentDataRow()
{
  rowType_ = DataRowTypeScEquipment;
}

ScEquipmentDataRow::~ScEquipmentDataRow()
{
  ClearOwn();
}

void ScEquipmentDataRow::ClearOwn()
{
  VELOR_SC_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void ScEquipmentDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    EquipmentDataRow::Clear(true);
}

// The parameter must be called other, because VELOR_ROW_ASSIGN_MEMBER expands to other.member.
void ScEquipmentDataRow::AssignOwn(const ScEquipmentDataRow& other)
{
  VELOR_SC_EQUIPMENT_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

ScEquipmentDataRow& ScEquipmentDataRow::operator=(const ScEquipmentDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  EquipmentDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
