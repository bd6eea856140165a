// The transfer requests: the patient hierarchy of the transferred instances, the destinations and
// the transfers, each linked to one destination and to one instance or one series.
#pragma once

#include "foundations/datamodule/dataset/CorePatientDataSet.h"
#include "foundations/datamodule/dataset/Factory.h"
#include "foundations/datamodule/services/DestinationDataRow.h"
#include "foundations/datamodule/services/TransferDataRow.h"

namespace VemraDental::DataModule {
// Two service tables and three relations are added to the patient hierarchy. The relations tie a
// transfer row to its instance or series on one side and to its destination on the other, so
// lookups can start at either end.
class TransferDataSet : public CorePatientDataSet
{
public:
  // Installs a comparer by identity, so a second request for rows already held reuses them.
  TransferDataSet();
  ~TransferDataSet() override;

  // created_ starts false and the table and relation pointers start null, so check this before
  // relying on them.
  bool IsCreated() const { return created_; }

  // The kind matches the integer key type of destinationFactory_, so rows of different destination
  // classes come back through one base pointer.
  DestinationDataRow* NewDestinationRow(int32_t destinationKind);
  TransferDataRow* NewTransferRow();
  // The match comes back through the reference, as a pointer that may differ from the row passed
  // in.
  bool FindDestination(DestinationDataRow* row, DestinationDataRow*& found);
  bool AddDestination(DestinationDataRow* row, bool checkDuplicates);

  size_t CountTransfers(int32_t status);
  // The collection holds base row pointers, so a caller must cast its elements back to
  // TransferDataRow to reach the transfer's own fields.
  bool GetTransfers(DataCollection<DataRow*>& out, int32_t status);
  bool GetTransfersOfInstance(InstanceDataRow* instance, DataCollection<DataRow*>& out);
  bool GetTransfersOfSeries(SeriesDataRow* series, DataCollection<DataRow*>& out);
  bool GetTransfersOfDestination(DestinationDataRow* destination, DataCollection<DataRow*>& out);
  bool GetInstanceOfTransfer(TransferDataRow* transfer, InstanceDataRow*& out);
  bool GetSeriesOfTransfer(TransferDataRow* transfer, SeriesDataRow*& out);
  bool GetDestinationOfTransfer(TransferDataRow* transfer, DestinationDataRow*& out);
  bool IsSeriesTransfer(TransferDataRow* transfer);
  // The key is the pair of instance and destination, so a transfer of the same instance to another
  // destination is not a match.
  bool FindInstanceTransfer(InstanceDataRow* instance, DestinationDataRow* destination,
                            TransferDataRow*& found);
  bool FindSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                          TransferDataRow*& found);
  bool AddInstanceTransfer(InstanceDataRow* instance, DestinationDataRow* destination,
                           TransferDataRow* transfer);
  bool AddSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                         TransferDataRow* transfer);
  // One request can name many instances but carries a single transfer row and a single
  // destination, under one patient, study, series and equipment.
  bool AddTransferRequest(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                          EquipmentDataRow* equipment, DataCollection<DataRow*>& instances,
                          TransferDataRow* transfer, DestinationDataRow* destination);

  event<DataRowEventArgs<DestinationDataRow>> DestinationAdded;
  event<DataRowEventArgs<TransferDataRow>> TransferAdded;

private:
  bool CreateServiceTables();
  // Works on transfers already collected and not on their parent, so one search can serve instance
  // transfers and series transfers alike.
  bool FindTransferAmong(DataCollection<DataRow*>& transfers, DestinationDataRow* destination,
                         TransferDataRow*& found);
  bool HasPendingTransfer(DataCollection<DataRow*>& transfers, DestinationDataRow* destination);
  // The caller picks the relation and must pass a parent row that fits it: an instance for
  // instanceTransfers_, a series for seriesTransfers_.
  bool AddTransfer(DataRelation* relation, DataRow* parent, DestinationDataRow* destination,
                   TransferDataRow* transfer);

  bool created_ = false;
  DataTable* instances_ = nullptr;
  DataTable* series_ = nullptr;
  DataTableInterface<DestinationDataRow>* destinations_ = nullptr;
  DataTableInterface<TransferDataRow>* transfers_ = nullptr;
  DataRelation* instanceTransfers_ = nullptr;
  DataRelation* seriesTransfers_ = nullptr;
  DataRelation* destinationTransfers_ = nullptr;
  // Keyed by the integer kind that NewDestinationRow takes.
  Factory<DestinationDataRow, int32_t> destinationFactory_;
};

// The data set of the row's table when it holds transfer requests, else null.
TransferDataSet* TransferDataSetOfRow(DataRow* row);
} // namespace VemraDental::DataModule
