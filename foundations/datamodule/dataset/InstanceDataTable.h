// The Instances table: makes the instance row class that belongs to a SOP class.
#pragma once

#include "foundations/datamodule/dataset/DataTable.h"
#include "foundations/datamodule/dataset/Factory.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"

namespace VemraDental::DataModule {
class InstanceDataTable : public DataTableInterface<InstanceDataRow>
{
public:
  explicit InstanceDataTable(const std::string& name);

  InstanceDataRow* NewRow(SOPClass::Enum sopClass);
  InstanceDataRow* CloneRow(InstanceDataRow* source);

private:
  Factory<InstanceDataRow, SOPClass::Enum> factory_;
};
} // namespace VemraDental::DataModule
