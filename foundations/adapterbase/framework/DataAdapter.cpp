/*
 * Runs the two transfers between a data set and a store: FillRows passes the data set to the
 * select command, and Update passes changed rows one by one to the command that matches their
 * state. Both get the connection and command through virtual getters whose base versions return
 * shared dummies, so a back end must override them to have its own objects used. Both clear the
 * adapter's error first, copy in the error of the object that failed and close the connection at
 * the end. The base fill, row, directory and instance operations just return false.
 */
#include "foundations/adapterbase/framework/DataAdapter.h"

#include "foundations/adapterbase/framework/DummyDataCommand.h"
#include "foundations/adapterbase/framework/DummyDataConnection.h"
#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule {
namespace {
// One shared do-nothing object per overload, built on first use and kept to process exit.
DataCommand* SharedDummyCommand(bool constOverload)
{
  // Two objects keep the const and non-const overloads apart; the caller borrows the pointer and
  // must not delete it.
  static DummyDataCommand first;
  static DummyDataCommand second;
  return constOverload ? &first : &second;
}

DataConnection* SharedDummyConnection(bool constOverload)
{
  static DummyDataConnection first;
  static DummyDataConnection second;
  return constOverload ? &first : &second;
}

// The command that writes a row in this state; -1 for a state the update path cannot write.
int32_t CommandKindOfRowState(int32_t state)
{
  switch (state) {
  case DataRowStateAdded:
    return DataCommandKind::Insert;
  case DataRowStateModified:
    return DataCommandKind::Update;
  case DataRowStateDeleted:
    return DataCommandKind::Delete;
  default:
    return DataCommandKind::None;
  }
}
} // namespace

// The resets fix the order of destruction. Left to the language, the members would go in reverse
// order of declaration, the delete command first and the connection last. A command's destructor
// must therefore not use the connection, which is already gone.
DataAdapter::~DataAdapter()
{
  connection_.reset();
  selectCommand_.reset();
  insertCommand_.reset();
  updateCommand_.reset();
  deleteCommand_.reset();
}

DataCommand* DataAdapter::OwnCommand(int32_t kind) const
{
  switch (kind) {
  case DataCommandKind::Select:
    return selectCommand_.get();
  case DataCommandKind::Insert:
    return insertCommand_.get();
  case DataCommandKind::Update:
    return updateCommand_.get();
  case DataCommandKind::Delete:
    return deleteCommand_.get();
  default:
    return nullptr;
  }
}

void DataAdapter::SetConnection(std::unique_ptr<DataConnection> connection)
{
  connection_ = std::move(connection);
}

// Replaces and destroys the command held for that kind. With a kind outside the four, nothing is
// stored and the command is destroyed when the parameter goes out of scope.
void DataAdapter::SetCommand(int32_t kind, std::unique_ptr<DataCommand> command)
{
  switch (kind) {
  case DataCommandKind::Select:
    selectCommand_ = std::move(command);
    break;
  case DataCommandKind::Insert:
    insertCommand_ = std::move(command);
    break;
  case DataCommandKind::Update:
    updateCommand_ = std::move(command);
    break;
  case DataCommandKind::Delete:
    deleteCommand_ = std::move(command);
    break;
  default:
    break;
  }
}

// Ignores the kind and whatever SetCommand stored; an override reaches the stored command through
// OwnCommand.
DataCommand* DataAdapter::GetCommand(int32_t /*kind*/) const
{
  return SharedDummyCommand(true);
}

DataCommand* DataAdapter::GetCommand(int32_t /*kind*/)
{
  return SharedDummyCommand(false);
}

DataConnection* DataAdapter::GetConnection() const
{
  return SharedDummyConnection(true);
}

DataConnection* DataAdapter::GetConnection()
{
  return SharedDummyConnection(false);
}

bool DataAdapter::Fill(PatientDataSet* /*target*/, DataCollection<InstanceDataRow*>& /*instances*/,
                       DataFillOptions* /*options*/, int32_t& /*optionValue*/,
                       int32_t& /*rowAlignment*/, int32_t& /*interleave*/, int32_t& /*sopClass*/)
{
  return false;
}

bool DataAdapter::FillRows(DataSet* target)
{
  DataConnection* connection = GetConnection();
  DataCommand* command = GetCommand(static_cast<int32_t>(DataCommandKind::Select));
  if (target != nullptr)
    target->LoadAsUnchanged = true;
  error_.Clear();
  bool result = false;
  // The null test must come first, as the later tests call through the pointer.
  if (connection == nullptr || !connection->IsInitialized()) {
    error_.Set(DataAdapterErrorCode::FillConnectionNotInitialized, 0, std::string());
  } else if (!connection->Open(true)) {
    error_.CopyFrom(connection->GetError());
  } else {
    // SetTarget drops the command's parameters but keeps its conditions, so conditions filed
    // earlier still apply when Execute runs.
    command->SetTarget(target);
    result = command->Execute(connection);
    if (!result)
      error_.CopyFrom(command->GetError());
  }
  // This cleanup runs on every outcome, also after a refused open, so Close must cope with a
  // connection that is not open. The flag goes back to false, not to the value it had before the
  // call.
  if (target != nullptr)
    target->LoadAsUnchanged = false;
  if (connection != nullptr)
    connection->Close();
  return result;
}

bool DataAdapter::GetChanges(DataSet* /*dataSet*/, DataCollection<DataRow*>& rows)
{
  rows.Clear();
  return false;
}

bool DataAdapter::UpdateRow(DataRow* /*row*/)
{
  return false;
}

bool DataAdapter::SaveRow(DataRow* /*row*/)
{
  return false;
}

bool DataAdapter::UpdateDirectory(int32_t /*profile*/)
{
  return false;
}

bool DataAdapter::WriteInstanceWithParents(InstanceDataRow* /*instance*/,
                                           const std::string& /*sourcePath*/,
                                           const TransferSyntax::Enum* /*transferSyntax*/,
                                           const std::vector<int32_t>* /*removedAttributes*/)
{
  return false;
}

bool DataAdapter::WriteInstance(InstanceDataRow* /*instance*/, const std::string& /*destination*/,
                                const TransferSyntax::Enum* /*transferSyntax*/)
{
  return false;
}

bool DataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& /*instances*/)
{
  return false;
}

// Writes rows in the order GetChanges lists them and stops at the first one that fails. There is
// no rollback here: rows written before the failure stay written as far as this method is
// concerned.
bool DataAdapter::Update(DataSet* dataSet)
{
  DataCollection<DataRow*> changes;
  DataConnection* connection = GetConnection();
  error_.Clear();
  bool result = false;
  if (connection == nullptr || !connection->IsInitialized()) {
    error_.Set(DataAdapterErrorCode::UpdateConnectionNotInitialized, 0, std::string());
  } else if (!connection->Open(false)) {
    error_.CopyFrom(connection->GetError());
  } else if (!GetChanges(dataSet, changes)) {
    // A false from GetChanges ends up as this error, whereas true with an empty collection makes
    // the update succeed without running a command.
    error_.Set(DataAdapterErrorCode::UpdateNoAffectedRows, 0, std::string());
  } else {
    result = true;
    for (DataRow* row : changes.Items()) {
      const int32_t kind = CommandKindOfRowState(row->GetRowState());
      if (kind == DataCommandKind::None) {
        error_.Set(DataAdapterErrorCode::UpdateWrongRowState, 0, std::string());
        result = false;
        break;
      }
      DataCommand* command = GetCommand(kind);
      // GetCommand may return the same object for several rows, so the row is set before each run;
      // this also drops parameters left from the previous row.
      command->SetSourceRow(row);
      if (!command->Execute(connection)) {
        error_.CopyFrom(command->GetError());
        result = false;
        break;
      }
      // Accepted only once its command has succeeded, so a failed row keeps its pending state. If
      // the second of three rows fails, the first is already accepted and the other two are not.
      row->AcceptChanges();
    }
  }
  if (connection != nullptr)
    connection->Close();
  return result;
}

bool DataAdapter::VisitElements(velor::dataadapters::DataElementVisitor* /*visitor*/)
{
  return false;
}

} // namespace VemraDental::DataModule::DataAdapterModule

namespace velor::dataadapters {
using namespace VemraDental::DataModule;

bool FillRowsThroughFill(DataAdapterModule::DataAdapter& adapter, DataSet* target)
{
  if (target == nullptr || target->GetKind() != DataSetKindPatient)
    return false;
  // The kind code does not prove the C++ type, so the cast must succeed as well before Fill gets
  // the pointer.
  auto* patients = dynamic_cast<PatientDataSet*>(target);
  if (patients == nullptr)
    return false;
  DataCollection<InstanceDataRow*> instances;
  // Fill takes these by reference or pointer and so needs real variables; whatever it writes back
  // to them is lost on return.
  DataAdapterModule::DataFillOptions options = 0;
  int32_t optionValue = 0;
  int32_t rowAlignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  return adapter.Fill(patients, instances, &options, optionValue, rowAlignment, interleave,
                      sopClass);
}
} // namespace velor::dataadapters
