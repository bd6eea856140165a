// A destination that is a file repository.
#pragma once

#include "foundations/datamodule/blocks/FileRepositoryDataType.h"
#include "foundations/datamodule/services/DestinationDataRow.h"

namespace VemraDental::DataModule {
// Destination row that adds a FileRepository value to its base; the description comes from that
// value, and GetFileRepository returns the member by reference, so callers edit the row in place.
class FileRepositoryDataRow : public DestinationDataRow
{
public:
  FileRepositoryDataRow();
  ~FileRepositoryDataRow() override;

  void Clear(bool includeBases) override;
  std::string GetDescription() const override { return FileRepository.ToDescription(); }
  FileRepositoryDataType& GetFileRepository() { return FileRepository; }

  FileRepositoryDataType FileRepository;
};
} // namespace VemraDental::DataModule
