/*
 * Adds destinations and transfer requests to the patient tables of the base data set. A stored
 * transfer is linked to its destination and to either an instance or a series, and that second
 * link tells an image transfer from a series transfer. AddTransferRequest takes the whole path: it
 * finds or adds the rows from patient down to instance, then passes the request to the instance or
 * series variant. That variant refuses a second pending request for the same target, and
 * AddTransfer stores and links the row. All this needs created_, which the constructor sets once.
 */
#include "foundations/datamodule/services/TransferDataSet.h"

#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"
#include "foundations/datamodule/services/ServiceTables.h"
#include "foundations/datamodule/services/UidRowComparer.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
using namespace velor::datamodule;

DestinationDataRow* MakeDicomServer()
{
  return new (std::nothrow) DicomServerDataRow;
}
DestinationDataRow* MakeFileRepository()
{
  return new (std::nothrow) FileRepositoryDataRow;
}

// Pending means status group 1. A null status is not pending, so such a request neither blocks
// another nor is blocked.
bool IsPending(const TransferDataRow* transfer)
{
  return !transfer->Status.IsNull() && TransferStatusGroup(transfer->Status.GetValue()) == 1;
}

// Exact name match; null when the set has no such table.
DataTable* TableNamed(DataSet& set, const std::string& name)
{
  for (DataTable* table : set.Tables().Items())
    if (table->GetName() == name)
      return table;
  return nullptr;
}
} // namespace

TransferDataSet::TransferDataSet() : CorePatientDataSet(DataSetKindTransferRequests)
{
  // Kinds not registered here are still accepted by NewDestinationRow, which gives them a plain
  // destination row.
  destinationFactory_.Register(DestinationKindDicomServer, &MakeDicomServer);
  destinationFactory_.Register(DestinationKindFileRepository, &MakeFileRepository);
  // The base must have made its tables first, because CreateServiceTables looks up two of them by
  // name.
  created_ = CorePatientDataSet::IsCreated() && CreateServiceTables();
  // FindDestination relies on this comparer and finds nothing without one.
  SetRowComparer(std::make_unique<UidRowComparer>());
}

TransferDataSet::~TransferDataSet() = default;

bool TransferDataSet::CreateServiceTables()
{
  instances_ = TableNamed(*this, "Instances");
  series_ = TableNamed(*this, "Series");
  destinations_ = AddOwnedTable<DataTableInterface<DestinationDataRow>>(*this, "Destinations");
  transfers_ = AddOwnedTable<DataTableInterface<TransferDataRow>>(*this, "Transfers");
  // The instance and series tables come from the base set. If either was not found its relation is
  // null, and the result below turns false.
  instanceTransfers_ = AddOwnedRelation(*this, instances_, transfers_);
  seriesTransfers_ = AddOwnedRelation(*this, series_, transfers_);
  destinationTransfers_ = AddOwnedRelation(*this, destinations_, transfers_);
  return instanceTransfers_ && seriesTransfers_ && destinationTransfers_;
}

DestinationDataRow* TransferDataSet::NewDestinationRow(int32_t destinationKind)
{
  if (!created_)
    return nullptr;
  DestinationDataRow* row = destinationFactory_.Create(destinationKind);
  if (!row)
    row = new (std::nothrow) DestinationDataRow;
  if (!row)
    return nullptr;
  destinations_->RegisterNewRow(row);
  // Set here for both paths, so that the plain fallback row also carries the kind that was asked
  // for.
  row->SetDestinationKind(destinationKind);
  return row;
}

TransferDataRow* TransferDataSet::NewTransferRow()
{
  if (!created_)
    return nullptr;
  return static_cast<TransferDataRow*>(
      transfers_->RegisterNewRow(new (std::nothrow) TransferDataRow));
}

bool TransferDataSet::FindDestination(DestinationDataRow* row, DestinationDataRow*& found)
{
  found = nullptr;
  DataRowComparer* comparer = GetRowComparer();
  if (!created_ || !comparer)
    return false;
  // GetNextRow takes no position, so the table keeps it: another scan of the same table inside
  // this loop would disturb this one.
  for (DataRow* candidate = destinations_->GetFirstRow(); candidate;
       candidate = destinations_->GetNextRow()) {
    if (comparer->Equals(row, candidate)) {
      found = static_cast<DestinationDataRow*>(candidate);
      return true;
    }
  }
  return false;
}

bool TransferDataSet::AddDestination(DestinationDataRow* row, bool checkDuplicates)
{
  if (!created_ || !row)
    return false;
  DestinationDataRow* found = nullptr;
  // A caller that has already searched passes false to skip this second scan, as
  // AddTransferRequest does.
  if (checkDuplicates && FindDestination(row, found))
    return false;
  if (!destinations_->AddRow(row, LoadAsUnchanged))
    return false;
  // Raised only once the row is in the table, so that handlers can already find it there.
  RaiseRowAdded(DestinationAdded, row);
  return true;
}

// Status 0 counts every transfer, also those with a null status. With one New, one New and one
// null, 0 gives 3 and TransferStatus::New gives 2.
size_t TransferDataSet::CountTransfers(int32_t status)
{
  if (!created_)
    return 0;
  size_t count = 0;
  for (DataRow* row = transfers_->GetFirstRow(); row; row = transfers_->GetNextRow()) {
    auto* transfer = static_cast<TransferDataRow*>(row);
    if (status == 0 || (!transfer->Status.IsNull() && transfer->Status.GetValue() == status))
      ++count;
  }
  return count;
}

// Filters as CountTransfers does, so 0 means all. If an insert fails, out is emptied, so a false
// return leaves no partial list.
bool TransferDataSet::GetTransfers(DataCollection<DataRow*>& out, int32_t status)
{
  out.Clear();
  if (!created_)
    return false;
  for (DataRow* row = transfers_->GetFirstRow(); row; row = transfers_->GetNextRow()) {
    auto* transfer = static_cast<TransferDataRow*>(row);
    if (status != 0 && (transfer->Status.IsNull() || transfer->Status.GetValue() != status))
      continue;
    if (!out.Add(row)) {
      out.Clear();
      return false;
    }
  }
  return true;
}

bool TransferDataSet::GetTransfersOfInstance(InstanceDataRow* instance,
                                             DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && ChildrenOf(instanceTransfers_, instances_, instance, out);
}

bool TransferDataSet::GetTransfersOfSeries(SeriesDataRow* series, DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && ChildrenOf(seriesTransfers_, series_, series, out);
}

bool TransferDataSet::GetTransfersOfDestination(DestinationDataRow* destination,
                                                DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && ChildrenOf(destinationTransfers_, destinations_, destination, out);
}

bool TransferDataSet::GetInstanceOfTransfer(TransferDataRow* transfer, InstanceDataRow*& out)
{
  out = nullptr;
  return created_ && SingleParentOf(instanceTransfers_, transfers_, transfer, out);
}

bool TransferDataSet::GetSeriesOfTransfer(TransferDataRow* transfer, SeriesDataRow*& out)
{
  out = nullptr;
  return created_ && SingleParentOf(seriesTransfers_, transfers_, transfer, out);
}

bool TransferDataSet::GetDestinationOfTransfer(TransferDataRow* transfer, DestinationDataRow*& out)
{
  out = nullptr;
  return created_ && SingleParentOf(destinationTransfers_, transfers_, transfer, out);
}

// The series link alone decides; a transfer linked to an instance gives false, and so does one
// that is not in this set.
bool TransferDataSet::IsSeriesTransfer(TransferDataRow* transfer)
{
  SeriesDataRow* series = nullptr;
  return GetSeriesOfTransfer(transfer, series);
}

// Picks the first row of transfers that is also linked to the destination: from T1, T2, T3 and a
// destination with T3, T2 it takes T2. On false found is left as it was, so callers set it to null
// first.
bool TransferDataSet::FindTransferAmong(DataCollection<DataRow*>& transfers,
                                        DestinationDataRow* destination, TransferDataRow*& found)
{
  DataCollection<DataRow*> ofDestination;
  if (!GetTransfersOfDestination(destination, ofDestination))
    return false;
  for (DataRow* row : transfers.Items()) {
    if (ofDestination.Contains(row)) {
      found = static_cast<TransferDataRow*>(row);
      return true;
    }
  }
  return false;
}

// Only a request still pending blocks another one for the same rows and destination; finished
// requests stay in the set as history.
bool TransferDataSet::HasPendingTransfer(DataCollection<DataRow*>& transfers,
                                         DestinationDataRow* destination)
{
  DataCollection<DataRow*> ofDestination;
  if (!GetTransfersOfDestination(destination, ofDestination))
    return false;
  // A match that is no longer pending does not end the walk. If the destination has a finished T1
  // and a pending T2, the loop passes T1 and returns true at T2, where FindTransferAmong would
  // have stopped at T1.
  for (DataRow* row : transfers.Items())
    if (ofDestination.Contains(row) && IsPending(static_cast<TransferDataRow*>(row)))
      return true;
  return false;
}

bool TransferDataSet::FindInstanceTransfer(InstanceDataRow* instance,
                                           DestinationDataRow* destination, TransferDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> transfers;
  return GetTransfersOfInstance(instance, transfers) &&
         FindTransferAmong(transfers, destination, found);
}

bool TransferDataSet::FindSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                                         TransferDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> transfers;
  return GetTransfersOfSeries(series, transfers) &&
         FindTransferAmong(transfers, destination, found);
}

// Stores the row, then links it to its instance or series, then to its destination. A failure
// undoes the finished steps in reverse, so a half-linked transfer does not stay behind.
// TransferAdded is raised only after both links exist, so handlers can look up the related rows.
bool TransferDataSet::AddTransfer(DataRelation* relation, DataRow* parent,
                                  DestinationDataRow* destination, TransferDataRow* transfer)
{
  if (!transfers_->AddRow(transfer, LoadAsUnchanged))
    return false;
  if (relation->Add(parent, transfer)) {
    if (destinationTransfers_->Add(destination, transfer)) {
      RaiseRowAdded(TransferAdded, transfer);
      return true;
    }
    relation->Remove(parent, transfer);
  }
  transfers_->RemoveRow(transfer);
  return false;
}

bool TransferDataSet::AddInstanceTransfer(InstanceDataRow* instance,
                                          DestinationDataRow* destination,
                                          TransferDataRow* transfer)
{
  if (!created_ || !transfer)
    return false;
  DataCollection<DataRow*> transfers;
  // Only a pending request is checked for duplicates, so finished ones can be added as history
  // beside a pending one. If the instance is not in the set the lookup fails, the check is passed
  // over and AddTransfer decides.
  if (IsPending(transfer) && GetTransfersOfInstance(instance, transfers) &&
      HasPendingTransfer(transfers, destination))
    return false;
  return AddTransfer(instanceTransfers_, instance, destination, transfer);
}

bool TransferDataSet::AddSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                                        TransferDataRow* transfer)
{
  if (!created_ || !transfer)
    return false;
  DataCollection<DataRow*> transfers;
  // Looks only at transfers linked to the series itself; a pending transfer of a single instance
  // in it does not block this one.
  if (IsPending(transfer) && GetTransfersOfSeries(series, transfers) &&
      HasPendingTransfer(transfers, destination))
    return false;
  return AddTransfer(seriesTransfers_, series, destination, transfer);
}

// Works from the top down, because each row is searched for and added under its parent. When an
// equal row is already stored, that one replaces the caller's for the later steps; the caller's
// row is then not added, nor deleted here. A false return can leave rows added by earlier steps in
// the set.
bool TransferDataSet::AddTransferRequest(PatientDataRow* patient, StudyDataRow* study,
                                         SeriesDataRow* series, EquipmentDataRow* equipment,
                                         DataCollection<DataRow*>& instances,
                                         TransferDataRow* transfer, DestinationDataRow* destination)
{
  if (!created_)
    return false;
  PatientDataRow* foundPatient = nullptr;
  // For a known patient the study must be searched under the stored row, as the caller's copy is
  // not part of the set.
  if (FindPatientRow(patient, foundPatient))
    patient = foundPatient;
  else if (!AddPatientRow(patient, false))
    return false;
  StudyDataRow* foundStudy = nullptr;
  if (FindStudyRow(patient, study, foundStudy))
    study = foundStudy;
  else if (!AddStudyRow(patient, study, false))
    return false;
  SeriesDataRow* foundSeries = nullptr;
  if (FindSeriesRow(study, series, foundSeries))
    series = foundSeries;
  else if (!AddSeriesRow(study, series, false))
    return false;
  EquipmentDataRow* foundEquipment = nullptr;
  // No switch to the stored row is needed here, since no later step uses the equipment.
  if (!FindEquipmentRow(series, equipment, foundEquipment) &&
      !AddEquipmentRow(series, equipment, false))
    return false;
  DestinationDataRow* foundDestination = nullptr;
  if (FindDestination(destination, foundDestination))
    destination = foundDestination;
  else if (!AddDestination(destination, false))
    return false;

  // Gives the row that is really in the set, either the stored equal or the one just added, and
  // null if adding failed. It runs after series has been switched to the stored row.
  auto findOrAdd = [&](DataRow* row) -> InstanceDataRow* {
    auto* instance = static_cast<InstanceDataRow*>(row);
    InstanceDataRow* found = nullptr;
    if (FindInstanceRow(series, instance, found))
      return found;
    return AddInstanceRow(series, instance, false) ? instance : nullptr;
  };
  // The count picks the kind of transfer: exactly one instance gives an instance transfer, any
  // other count a series transfer.
  if (instances.Count() == 1) {
    InstanceDataRow* instance = findOrAdd(instances.Items().front());
    return instance && AddInstanceTransfer(instance, destination, transfer);
  }
  // Three instances are all put under the series, but only one transfer is made, linked to the
  // series. With an empty list the loop does nothing and the series transfer is still added.
  for (DataRow* row : instances.Items())
    if (!findOrAdd(row))
      return false;
  return AddSeriesTransfer(series, destination, transfer);
}

// Null for a null row, for a row without a data set and for one in a set of another kind, so
// callers need just one test.
TransferDataSet* TransferDataSetOfRow(DataRow* row)
{
  if (!row)
    return nullptr;
  DataSet* set = row->GetDataSet();
  if (!set || set->GetKind() != DataSetKindTransferRequests)
    return nullptr;
  return dynamic_cast<TransferDataSet*>(set);
}
} // namespace VemraDental::DataModule
