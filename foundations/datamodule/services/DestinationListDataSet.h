// The body shared by the DICOM server list and the file repository list: one table of rows of one
// destination class and an event per added row.
#pragma once

#include "foundations/datamodule/dataset/DataEvent.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/services/ServiceTables.h"

#include <new>

namespace velor::datamodule {
template <typename R>
class DestinationListDataSet : public VemraDental::DataModule::DataSet
{
public:
  using Row = R;
  using RowCollection = VemraDental::DataModule::DataCollection<VemraDental::DataModule::DataRow*>;

  DestinationListDataSet(int32_t kind, const char* tableName) : DataSet(kind)
  {
    table_ = AddOwnedTable<VemraDental::DataModule::DataTableInterface<R>>(*this, tableName);
    created_ = table_ != nullptr;
  }

  bool IsCreated() const { return created_; }

  VemraDental::DataModule::event<VemraDental::DataModule::DataRowEventArgs<R>> RowAdded;

protected:
  R* NewListRow()
  {
    if (!created_)
      return nullptr;
    return static_cast<R*>(table_->RegisterNewRow(new (std::nothrow) R));
  }
  bool AddListRow(R* row)
  {
    if (!created_ || !table_->AddRow(row, false))
      return false;
    RaiseRowAdded(RowAdded, row);
    return true;
  }
  bool GetListRows(RowCollection& out)
  {
    out.Clear();
    return created_ && CollectRows(table_, out);
  }

private:
  bool created_ = false;
  VemraDental::DataModule::DataTableInterface<R>* table_ = nullptr;
};
} // namespace velor::datamodule
