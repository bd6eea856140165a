// Links between the rows of a parent table and a child table. A relation holds links only: it
// never owns, deletes or changes the state of a row.
#pragma once

#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/DataTable.h"

namespace VemraDental::DataModule {
class DataRelation
{
public:
  DataRelation(DataTable* parentTable, DataTable* childTable)
      : parentTable_(parentTable), childTable_(childTable)
  {
  }
  DataRelation(const DataRelation&) = delete;
  DataRelation& operator=(const DataRelation&) = delete;
  virtual ~DataRelation() = default;

  virtual void Clear() = 0;
  virtual bool Add(DataRow* parent, DataRow* child) = 0;
  virtual bool Remove(DataRow* parent, DataRow* child) = 0;
  virtual bool GetChildRows(DataRow* parent, DataCollection<DataRow*>& out) = 0;
  virtual bool GetParentRows(DataRow* child, DataCollection<DataRow*>& out) = 0;
  virtual bool RemoveParentRow(DataRow* row) = 0;
  virtual bool RemoveChildRow(DataRow* row) = 0;

  DataTable* GetParentTable() const { return parentTable_; }
  DataTable* GetChildTable() const { return childTable_; }

protected:
  bool IsParent(const DataRow* row) const { return row && row->GetTable() == parentTable_; }
  bool IsChild(const DataRow* row) const { return row && row->GetTable() == childTable_; }

private:
  DataTable* parentTable_;
  DataTable* childTable_;
};
} // namespace VemraDental::DataModule
