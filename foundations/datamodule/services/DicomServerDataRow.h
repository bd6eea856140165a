// A destination that is a DICOM server.
#pragma once

#include "foundations/datamodule/services/DestinationDataRow.h"
#include "foundations/datamodule/text/DicomServerDataType.h"

namespace VemraDental::DataModule {
// Destination row that adds a DicomServer value to its base; the description is that value's text,
// and GetDicomServer returns the member itself, so edits through it change the row.
class DicomServerDataRow : public DestinationDataRow
{
public:
  DicomServerDataRow();
  ~DicomServerDataRow() override;

  void Clear(bool includeBases) override;
  std::string GetDescription() const override { return DicomServer.ToText(); }
  DicomServerDataType& GetDicomServer() { return DicomServer; }

  DicomServerDataType DicomServer;
};
} // namespace VemraDental::DataModule
