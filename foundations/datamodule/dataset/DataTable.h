// A named table of rows. It owns every row created through it, added or not.
#pragma once

#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/dataset/DataRow.h"

#include <cstddef>
#include <string>

namespace VemraDental::DataModule {
class DataTable
{
public:
  explicit DataTable(const std::string& name) : name_(name) {}
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;
  virtual ~DataTable();

  virtual void Clear();
  void DeleteDetachedRows() { detachedRows_.DeleteAll(); }

  // Takes a row made for this table into its bookkeeping as new (state 0); null passes through.
  DataRow* RegisterNewRow(DataRow* row);
  bool AddRow(DataRow* row, bool loaded);
  bool DetachRow(DataRow* row);
  bool RemoveRow(DataRow* row);
  bool ContainsRow(DataRow* row) const { return rows_.Contains(row); }
  size_t GetRowCount(bool detached) const
  {
    return detached ? detachedRows_.Count() : rows_.Count();
  }
  DataRow* GetFirstRow() { return rows_.GetFirst(); }
  DataRow* GetNextRow() { return rows_.GetNext(); }

  const std::string& GetName() const { return name_; }
  DataSet* GetDataSet() const { return dataSet_; }

private:
  friend class DataSet;
  std::string name_;
  DataSet* dataSet_ = nullptr;
  DataCollection<DataRow*> detachedRows_;
  DataCollection<DataRow*> rows_;
};

// A table typed for one row class.
template <typename T>
class DataTableInterface : public DataTable
{
public:
  using DataTable::DataTable;
  using RowType = T;
};
} // namespace VemraDental::DataModule
