/*
 * Starts a transfer request as new, stamped with the current time, and looks up the rows related
 * to it. The row keeps no pointers to its instance, series or destination: the static lookups find
 * the transfer data set the row belongs to and ask its relations. A row outside such a set
 * therefore gives null or false.
 */
#include "foundations/datamodule/services/TransferDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
TransferDataRow::TransferDataRow()
{
  Guid.Generate(UIDKind::TransferRequest, "");
  Guid.UseDefault();
  Status.SetValue(TransferStatus::New);
  SubmissionDate.SetValue(date_time::Now());
  rowType_ = DataRowTypeTransfer;
}

TransferDataRow::~TransferDataRow()
{
  ClearOwn();
}

// Shared by Clear and the destructor; the links to other rows are kept by the data set and are not
// touched here.
void TransferDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(Guid, UserID, HostName, Status, Code, Message, SubmissionDate,
                                  LastAttemptDate, Description, RequestFilePath, Count, Success,
                                  Warning, Error);
}

void TransferDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    DataRow::Clear(true);
}

// Null for a series transfer too, as that one is linked to a series instead.
InstanceDataRow* TransferDataRow::GetInstance(TransferDataRow* row)
{
  InstanceDataRow* out = nullptr;
  TransferDataSet* set = TransferDataSetOfRow(row);
  return set && set->GetInstanceOfTransfer(row, out) ? out : nullptr;
}

SeriesDataRow* TransferDataRow::GetSeries(TransferDataRow* row)
{
  SeriesDataRow* out = nullptr;
  TransferDataSet* set = TransferDataSetOfRow(row);
  return set && set->GetSeriesOfTransfer(row, out) ? out : nullptr;
}

DestinationDataRow* TransferDataRow::GetDestination(TransferDataRow* row)
{
  DestinationDataRow* out = nullptr;
  TransferDataSet* set = TransferDataSetOfRow(row);
  return set && set->GetDestinationOfTransfer(row, out) ? out : nullptr;
}

bool TransferDataRow::IsSeriesTransfer(TransferDataRow* row)
{
  TransferDataSet* set = TransferDataSetOfRow(row);
  return set && set->IsSeriesTransfer(row);
}
} // namespace VemraDental::DataModule
