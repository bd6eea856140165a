/*
 * Moves rows between two owning collections. A row is registered as new among the detached rows,
 * AddRow moves it into the table, and DetachRow moves it back and clears its table pointer.
 */
#include "foundations/datamodule/dataset/DataTable.h"

namespace VemraDental::DataModule {
DataTable::~DataTable()
{
  DataTable::Clear();
}

void DataTable::Clear()
{
  rows_.DeleteAll();
  detachedRows_.DeleteAll();
}

DataRow* DataTable::RegisterNewRow(DataRow* row)
{
  if (!row)
    return nullptr;
  detachedRows_.Add(row);
  row->rowState_ = DataRowStateNew;
  return row;
}

bool DataTable::AddRow(DataRow* row, bool loaded)
{
  if (!row || row->table_)
    return false;
  if (!detachedRows_.Contains(row))
    return false;
  if (row->rowState_ != DataRowStateNew)
    return false;
  // Added to the new collection before it leaves the old one, so a failure keeps the row owned.
  if (!rows_.Add(row))
    return false;
  detachedRows_.Remove(row);
  row->table_ = this;
  row->rowState_ = loaded ? DataRowStateUnchanged : DataRowStateAdded;
  return true;
}

bool DataTable::DetachRow(DataRow* row)
{
  if (!row || !detachedRows_.Add(row))
    return false;
  rows_.Remove(row);
  row->table_ = nullptr;
  // AddRow takes only rows in state new, so it refuses a row in this state.
  row->rowState_ = DataRowStateDetached;
  row->rowIndex_ = -1;
  return true;
}

bool DataTable::RemoveRow(DataRow* row)
{
  if (!row || row->table_ != this || !rows_.Contains(row))
    return false;
  return DetachRow(row);
}
} // namespace VemraDental::DataModule
