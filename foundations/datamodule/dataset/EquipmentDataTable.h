// The Equipments table: makes the equipment row class that belongs to a SOP class.
#pragma once

#include "foundations/datamodule/dataset/DataTable.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/Factory.h"

namespace VemraDental::DataModule {
class EquipmentDataTable : public DataTableInterface<EquipmentDataRow>
{
public:
  explicit EquipmentDataTable(const std::string& name);

  EquipmentDataRow* NewRow(SOPClass::Enum sopClass);
  EquipmentDataRow* CloneRow(EquipmentDataRow* source);

private:
  Factory<EquipmentDataRow, SOPClass::Enum> factory_;
};
} // namespace VemraDental::DataModule
