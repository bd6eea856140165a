// A set of tables and the relations between their rows; it owns both.
#pragma once

#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/dataset/DataRelation.h"
#include "foundations/datamodule/dataset/DataTable.h"

#include <cstdint>
#include <memory>

namespace VemraDental::DataModule {
// Holds the tables of one kind of data together with the relations that link their rows. The kind
// is fixed at construction, and an optional comparer tells which rows stand for the same entity.
// AddTable and AddRelation hand ownership to the set, which deletes what it holds on disposal.
enum DataSetKind : int32_t
{
  DataSetKindPatient = 1,
  DataSetKindDicomServers = 2,
  DataSetKindFileRepositories = 3,
  DataSetKindImplantLibrary = 5,
  DataSetKindTransferRequests = 6
};

// Decides whether a candidate row stands for the same entity as a given row.
class DataRowComparer
{
public:
  virtual ~DataRowComparer() = default;
  virtual bool Equals(DataRow* given, DataRow* candidate) = 0;
  bool SkipInstances = false;
};

class DataSet
{
public:
  explicit DataSet(int32_t kind) : kind_(kind) {}
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;
  virtual ~DataSet();

  virtual void Dispose(bool flag);
  virtual void Clear();
  virtual void DeleteDetachedRows();

  bool AddTable(DataTable* table);
  bool AddRelation(DataRelation* relation);

  int32_t GetKind() const { return kind_; }
  bool LoadAsUnchanged = false;

  DataRowComparer* GetRowComparer() const { return comparer_.get(); }
  // Deletes the previous comparer, so a pointer from GetRowComparer is good only until the next
  // call. Null leaves the set without one.
  void SetRowComparer(std::unique_ptr<DataRowComparer> comparer)
  {
    comparer_ = std::move(comparer);
  }

  // New tables go in through AddTable; adding to this collection directly would leave the table's
  // data set pointer null.
  DataCollection<DataTable*>& Tables() { return tables_; }
  DataCollection<DataRelation*>& Relations() { return relations_; }

private:
  void DisposeAll();

  int32_t kind_;
  DataCollection<DataTable*> tables_;
  DataCollection<DataRelation*> relations_;
  std::unique_ptr<DataRowComparer> comparer_;
};
} // namespace VemraDental::DataModule
