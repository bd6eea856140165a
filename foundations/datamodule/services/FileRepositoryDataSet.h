// The list of file repositories.
#pragma once

#include "foundations/datamodule/services/DestinationListDataSet.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"

namespace VemraDental::DataModule {
// Gives the list operations of DestinationListDataSet names for file repository rows; the base
// makes, adds and lists the rows, and this class only fixes the row type, kind and set name.
class FileRepositoryDataSet
    : public velor::datamodule::DestinationListDataSet<FileRepositoryDataRow>
{
public:
  FileRepositoryDataSet() : DestinationListDataSet(DataSetKindFileRepositories, "FileRepositories")
  {
  }

  FileRepositoryDataRow* NewFileRepositoryRow() { return NewListRow(); }
  bool AddFileRepository(FileRepositoryDataRow* row) { return AddListRow(row); }
  bool GetFileRepositories(DataCollection<DataRow*>& out) { return GetListRows(out); }
};
} // namespace VemraDental::DataModule
