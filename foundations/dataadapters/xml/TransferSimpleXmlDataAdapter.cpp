/*
 * Keeps transfer request files in step with the transfer rows of a data set. Construction installs
 * a connection and a command for each of the four kinds, with the connection text as the request
 * file path. Update does not use that connection: it collects the changed rows through GetChanges,
 * points a local connection at each row's own file and runs the command that fits the row's state.
 * It ends at the first failure and leaves the reason in the adapter's error.
 */
#include "foundations/dataadapters/xml/TransferSimpleXmlDataAdapter.h"

#include "foundations/adapterbase/framework/DummyDataCommand.h"
#include "foundations/dataadapters/xml/TransferSimpleXmlDataCommands.h"
#include "foundations/datamodule/services/TransferDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule {

TransferSimpleXmlDataAdapter::TransferSimpleXmlDataAdapter(const std::string& connectionText)
{
  auto connection = std::make_unique<TransferSimpleXmlDataConnection>();
  connection->Clear(true);
  // An empty text leaves the connection without a path from here; Update still works, since it
  // takes its paths from the rows.
  if (!connectionText.empty())
    connection->SetRequestFilePath(connectionText);
  SetConnection(std::move(connection));
  SetCommand(DataCommandKind::Select, std::make_unique<TransferSimpleXmlSelectDataCommand>());
  SetCommand(DataCommandKind::Insert, std::make_unique<TransferSimpleXmlInsertDataCommand>());
  SetCommand(DataCommandKind::Update, std::make_unique<TransferSimpleXmlUpdateDataCommand>());
  SetCommand(DataCommandKind::Delete, std::make_unique<TransferSimpleXmlDeleteDataCommand>());
}

bool TransferSimpleXmlDataAdapter::IsInitialized()
{
  return OwnConnection() && OwnCommand(DataCommandKind::Select) &&
         OwnCommand(DataCommandKind::Insert) && OwnCommand(DataCommandKind::Update) &&
         OwnCommand(DataCommandKind::Delete);
}

DataCommand* TransferSimpleXmlDataAdapter::GetCommand(int32_t kind) const
{
  // Any kind stored in this adapter wins; the base class is asked only when there is none.
  DataCommand* command = OwnCommand(kind);
  return command ? command : DataAdapter::GetCommand(kind);
}

DataCommand* TransferSimpleXmlDataAdapter::GetCommand(int32_t kind)
{
  DataCommand* command = OwnCommand(kind);
  return command ? command : DataAdapter::GetCommand(kind);
}

DataConnection* TransferSimpleXmlDataAdapter::GetConnection() const
{
  return OwnConnection() ? OwnConnection() : DataAdapter::GetConnection();
}

DataConnection* TransferSimpleXmlDataAdapter::GetConnection()
{
  return OwnConnection() ? OwnConnection() : DataAdapter::GetConnection();
}

bool TransferSimpleXmlDataAdapter::GetChanges(DataSet* dataSet, DataCollection<DataRow*>& rows)
{
  // Emptied before the checks, so a refused data set gives no rows rather than the caller's old
  // ones.
  rows.Clear();
  auto* transfers = dataSet && dataSet->GetKind() == DataSetKindTransferRequests
                        ? dynamic_cast<TransferDataSet*>(dataSet)
                        : nullptr;
  DataCollection<DataRow*> all;
  if (!transfers || transfers->CountTransfers(0) == 0 || !transfers->GetTransfers(all, 0))
    return false;
  for (DataRow* row : all.Items()) {
    const int32_t state = row->GetRowState();
    // Rows in any other state are passed over. With one added, one unchanged and one deleted row
    // the result holds two rows and the method returns true.
    if (state == DataRowStateAdded || state == DataRowStateModified || state == DataRowStateDeleted)
      rows.Add(row);
  }
  return rows.Count() != 0;
}

bool TransferSimpleXmlDataAdapter::Update(DataSet* dataSet)
{
  DataCollection<DataRow*> rows;
  TransferSimpleXmlDataConnection connection;
  DataAdapterError& error = GetError();
  error.Clear();
  // A null data set, one of another kind and one without changes all end here with the same error
  // code.
  if (!GetChanges(dataSet, rows)) {
    error.Set(DataAdapterErrorCode::UpdateNoAffectedRows, 0, std::string());
    return false;
  }
  bool result = true;
  // There is no rollback. If the second of three rows fails, the first is already written and
  // accepted, and the third is not tried.
  for (DataRow* row : rows.Items()) {
    auto* transfer = static_cast<TransferDataRow*>(row);
    // The row names its file, so without a path there is nothing to open, whatever the row's
    // state.
    if (transfer->RequestFilePath.IsNull()) {
      error.Set(DataAdapterErrorCode::UpdateConnectionNotInitialized, 0, std::string());
      result = false;
      break;
    }
    connection.SetRequestFilePath(transfer->RequestFilePath.GetValue());
    if (!connection.Open(false)) {
      error.CopyFrom(connection.GetError());
      result = false;
      break;
    }
    int32_t kind = DataCommandKind::None;
    switch (row->GetRowState()) {
    case DataRowStateAdded:
      kind = DataCommandKind::Insert;
      break;
    case DataRowStateModified:
      kind = DataCommandKind::Update;
      break;
    case DataRowStateDeleted:
      kind = DataCommandKind::Delete;
      break;
    default:
      break;
    }
    // GetChanges lets through only the three states handled above, so this guards against a row
    // whose state matches none of them.
    if (kind == DataCommandKind::None) {
      error.Set(DataAdapterErrorCode::UpdateWrongRowState, 0, std::string());
      result = false;
      break;
    }
    DataCommand* command = GetCommand(kind);
    // The command reads its row from here, so this must come before Execute; the commands are
    // shared by all rows of the loop.
    command->SetSourceRow(row);
    if (!command->Execute(&connection)) {
      error.CopyFrom(command->GetError());
      result = false;
      break;
    }
    // Reached only after the command succeeded, so a row whose file operation failed is not
    // accepted.
    row->AcceptChanges();
  }
  // Failures leave the loop with break instead of returning, so the connection is closed on those
  // paths too.
  connection.Close();
  return result;
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule
