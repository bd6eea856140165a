// The Series table: makes the series row class that belongs to a SOP class.
#pragma once

#include "foundations/datamodule/dataset/DataTable.h"
#include "foundations/datamodule/dataset/Factory.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"

namespace VemraDental::DataModule {
class SeriesDataTable : public DataTableInterface<SeriesDataRow>
{
public:
  explicit SeriesDataTable(const std::string& name);

  SeriesDataRow* NewRow(SOPClass::Enum sopClass);
  SeriesDataRow* CloneRow(SeriesDataRow* source);

private:
  Factory<SeriesDataRow, SOPClass::Enum> factory_;
};
} // namespace VemraDental::DataModule
