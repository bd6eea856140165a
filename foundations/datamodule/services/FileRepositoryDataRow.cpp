/*
 * Sets up, empties and tears down a destination row that carries one FileRepository value, marking
 * its kind and row type on construction.
 */
#include "foundations/datamodule/services/FileRepositoryDataRow.h"

namespace VemraDental::DataModule {
FileRepositoryDataRow::FileRepositoryDataRow()
{
  FileRepository.Guid.UseDefault();
  destinationKind_ = DestinationKindFileRepository;
  rowType_ = DataRowTypeFileRepository;
}

FileRepositoryDataRow::~FileRepositoryDataRow()
{
  FileRepository.Clear();
}

void FileRepositoryDataRow::Clear(bool includeBases)
{
  FileRepository.Clear();
  if (includeBases)
    DestinationDataRow::Clear(true);
}
} // namespace VemraDental::DataModule
