// The list of DICOM servers.
#pragma once

#include "foundations/datamodule/services/DestinationListDataSet.h"
#include "foundations/datamodule/services/DicomServerDataRow.h"

namespace VemraDental::DataModule {
// Gives the list operations of DestinationListDataSet names for DICOM server rows; making, adding
// and listing rows all forward to the base and pass its result back unchanged.
class DicomServerDataSet : public velor::datamodule::DestinationListDataSet<DicomServerDataRow>
{
public:
  DicomServerDataSet() : DestinationListDataSet(DataSetKindDicomServers, "DicomServers") {}

  DicomServerDataRow* NewDicomServerRow() { return NewListRow(); }
  bool AddDicomServer(DicomServerDataRow* row) { return AddListRow(row); }
  bool GetDicomServers(DataCollection<DataRow*>& out) { return GetListRows(out); }
};
} // namespace VemraDental::DataModule
