/*
 * Passes clearing and deletion on to the tables and relations, and ties a table to the set when it
 * is added. Clear empties the tables and relations but keeps them in the set, while disposal
 * deletes them along with the comparer.
 */
#include "foundations/datamodule/dataset/DataSet.h"

namespace VemraDental::DataModule {
DataSet::~DataSet()
{
  DisposeAll();
}

void DataSet::DisposeAll()
{
  tables_.DeleteAll();
  relations_.DeleteAll();
  comparer_.reset();
}

void DataSet::Dispose(bool /*flag*/)
{
  DisposeAll();
}

void DataSet::Clear()
{
  for (DataTable* table : tables_.Items())
    table->Clear();
  for (DataRelation* relation : relations_.Items())
    relation->Clear();
}

void DataSet::DeleteDetachedRows()
{
  for (DataTable* table : tables_.Items())
    table->DeleteDetachedRows();
}

bool DataSet::AddTable(DataTable* table)
{
  // A table that already has a set is refused, so AddTable never gives it two owners.
  if (!table || table->dataSet_)
    return false;
  if (!tables_.Add(table))
    return false;
  table->dataSet_ = this;
  return true;
}

bool DataSet::AddRelation(DataRelation* relation)
{
  if (!relation)
    return false;
  return relations_.Add(relation);
}
} // namespace VemraDental::DataModule
