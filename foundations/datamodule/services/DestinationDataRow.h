// Where a transfer goes: a DICOM server (kind 1), a file repository (kind 2), or a plain
// destination (kind 0) of no known sort.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {
enum DestinationKind : int32_t
{
  DestinationKindNone = 0,
  DestinationKindDicomServer = 1,
  DestinationKindFileRepository = 2
};

class DestinationDataRow : public PatientDataSetDataRow
{
public:
  DestinationDataRow() = default;
  virtual std::string GetDescription() const { return std::string(); }

  int32_t GetDestinationKind() const { return destinationKind_; }
  void SetDestinationKind(int32_t kind) { destinationKind_ = kind; }

protected:
  int32_t destinationKind_ = DestinationKindNone;
};
} // namespace VemraDental::DataModule
