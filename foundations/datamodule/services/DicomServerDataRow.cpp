/*
 * Sets up, empties and tears down a destination row that carries one DicomServer value, marking
 * its kind and row type on construction.
 */
#include "foundations/datamodule/services/DicomServerDataRow.h"

namespace VemraDental::DataModule {
DicomServerDataRow::DicomServerDataRow()
{
  DicomServer.Guid.UseDefault();
  destinationKind_ = DestinationKindDicomServer;
  rowType_ = DataRowTypeDicomServer;
}

DicomServerDataRow::~DicomServerDataRow()
{
  DicomServer.Clear();
}

void DicomServerDataRow::Clear(bool includeBases)
{
  DicomServer.Clear();
  if (includeBases)
    DestinationDataRow::Clear(true);
}
} // namespace VemraDental::DataModule
