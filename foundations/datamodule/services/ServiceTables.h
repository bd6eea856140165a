// Building blocks of the service data sets: tables and relations made and handed to their data
// set, which owns them from then on, and the walks over a table's rows.
#pragma once

#include "foundations/datamodule/dataset/DataEvent.h"
#include "foundations/datamodule/dataset/DataRelationInterface.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/dataset/onetonmap.h"

#include <new>
#include <string>

namespace velor::datamodule {
using OneToManyRelation =
    VemraDental::DataModule::DataRelationInterface<VemraDental::DataModule::onetonmap<
        VemraDental::DataModule::DataRow*, VemraDental::DataModule::DataRow*>>;

// A new table of the data set; null when it cannot be made or taken.
template <typename T>
T* AddOwnedTable(VemraDental::DataModule::DataSet& set, const std::string& name)
{
  T* table = new (std::nothrow) T(name);
  if (table && !set.AddTable(table)) {
    delete table;
    return nullptr;
  }
  return table;
}

// A new one-to-many relation of the data set; null when a table is missing or it is not taken.
inline VemraDental::DataModule::DataRelation*
AddOwnedRelation(VemraDental::DataModule::DataSet& set, VemraDental::DataModule::DataTable* parent,
                 VemraDental::DataModule::DataTable* child)
{
  if (!parent || !child)
    return nullptr;
  auto* relation = new (std::nothrow) OneToManyRelation(parent, child);
  if (relation && !set.AddRelation(relation)) {
    delete relation;
    return nullptr;
  }
  return relation;
}

// Empties out, then adds every row of the table; on a failed insert out is emptied again.
inline bool
CollectRows(VemraDental::DataModule::DataTable* table,
            VemraDental::DataModule::DataCollection<VemraDental::DataModule::DataRow*>& out)
{
  out.Clear();
  if (!table)
    return false;
  for (auto* row = table->GetFirstRow(); row; row = table->GetNextRow()) {
    if (!out.Add(row)) {
      out.Clear();
      return false;
    }
  }
  return true;
}

// The children of a row that must be a row of the parent table.
inline bool
ChildrenOf(VemraDental::DataModule::DataRelation* relation,
           VemraDental::DataModule::DataTable* parentTable,
           VemraDental::DataModule::DataRow* parent,
           VemraDental::DataModule::DataCollection<VemraDental::DataModule::DataRow*>& out)
{
  out.Clear();
  if (!relation || !parentTable || !parentTable->ContainsRow(parent))
    return false;
  return relation->GetChildRows(parent, out);
}

// The one parent of a row that must be a row of the child table.
template <typename T>
bool SingleParentOf(VemraDental::DataModule::DataRelation* relation,
                    VemraDental::DataModule::DataTable* childTable,
                    VemraDental::DataModule::DataRow* child, T*& out)
{
  out = nullptr;
  if (!relation || !childTable || !childTable->ContainsRow(child))
    return false;
  VemraDental::DataModule::DataCollection<VemraDental::DataModule::DataRow*> parents;
  if (!relation->GetParentRows(child, parents) || parents.Count() != 1)
    return false;
  out = static_cast<T*>(parents.GetFirst());
  return true;
}

template <typename T>
void RaiseRowAdded(
    VemraDental::DataModule::event<VemraDental::DataModule::DataRowEventArgs<T>>& added, T* row)
{
  VemraDental::DataModule::DataRowEventArgs<T> args(row, 0);
  added.Raise(&args);
}
} // namespace velor::datamodule
