/*
 * Runs insert, update and delete on the table that an open connection holds, each ending in a
 * flush so that a write failure reaches the caller. Insert and update look up their parameter
 * group by the table's alias and put it through the same field loop. Update and delete work on the
 * record the table stands on, so it must be positioned first. When one of the three fails, the
 * error holds an adapter code and a native code.
 */
#include "foundations/dataadapters/xbase/CodebaseDataCommand.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/xbase/CodebaseDataConnection.h"
#include "platform/xbase/Field.h"
#include "platform/xbase/Table.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
constexpr int32_t kSetFieldInit = 17;
constexpr int32_t kSetFieldAssign = 18;
constexpr int32_t kInsertNoGroup = 41;
constexpr int32_t kAppendStartFailed = 47;
constexpr int32_t kAppendFailed = 48;
constexpr int32_t kUpdateNoGroup = 67;
} // namespace

CodebaseDataCommand::CodebaseDataCommand(int32_t kind)
    : DataCommand(DataAdapterType::SolvexCodebase, kind)
{
}

void CodebaseDataCommand::SetError(int32_t code, int32_t nativeCode)
{
  GetError().Set(code, nativeCode, DataAdapterErrorText(code));
}

// The cast gives null for a null connection as well as for one of another kind, so the callers
// need a single test.
CodebaseDataConnection* CodebaseDataCommand::CodebaseConnection(DataConnection* connection)
{
  return dynamic_cast<CodebaseDataConnection*>(connection);
}

// The base matches no record; a command that selects by key has to override this.
bool CodebaseDataCommand::MatchesSelectKey(const std::string&, const std::string&)
{
  return false;
}

// Stops at the first field that fails, with the error already set; the callers then return without
// reaching Append or Flush.
bool CodebaseDataCommand::AssignParameters(xbase::Table& table, const ParameterMap& group)
{
  for (const auto& [name, parameter] : group) {
    xbase::Field* field = xbase::Field::Init(table, name);
    if (field == nullptr) {
      // The native code is 0 because the lookup gives a null pointer and no engine code to pass
      // on.
      SetError(kSetFieldInit, 0);
      return false;
    }
    // Character and date fields refuse a text longer than their width; memos take any length.
    const int32_t code = field->Assign(parameter->GetValue());
    if (code != xbase::kSuccess) {
      SetError(kSetFieldAssign, code);
      return false;
    }
  }
  return true;
}

bool CodebaseDataCommand::ExecuteInsert(DataConnection* connection)
{
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  xbase::Table* table = codebase ? codebase->GetTable() : nullptr;
  if (table == nullptr) {
    SetError(kAppendStartFailed, xbase::kErrorState);
    return false;
  }
  const ParameterMap* group = FindParameters(table->Alias());
  if (group == nullptr) {
    SetError(kInsertNoGroup, 0);
    return false;
  }
  // The order matters: the append is started, the new record blanked, and then the fields are
  // assigned. Blanking later would wipe the values, and fields without a parameter stay blank.
  int32_t code = table->AppendStart();
  if (code != xbase::kSuccess) {
    SetError(kAppendStartFailed, code);
    return false;
  }
  table->Blank();
  if (!AssignParameters(*table, *group))
    return false;
  // A unique tag that already holds one of the record's keys refuses it here.
  code = table->Append();
  // Flush runs only after a successful append, so the code reported below is that of the first
  // step that failed.
  if (code == xbase::kSuccess)
    code = table->Flush();
  if (code != xbase::kSuccess) {
    SetError(kAppendFailed, code);
    return false;
  }
  return true;
}

bool CodebaseDataCommand::ExecuteUpdate(DataConnection* connection)
{
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  xbase::Table* table = codebase ? codebase->GetTable() : nullptr;
  // A missing table and a missing group both end as a null group, so both report code 67.
  const ParameterMap* group = table ? FindParameters(table->Alias()) : nullptr;
  if (group == nullptr) {
    SetError(kUpdateNoGroup, 0);
    return false;
  }
  if (!AssignParameters(*table, *group))
    return false;
  // The record is written here: a failure means the new values are not stored.
  const int32_t code = table->Flush();
  if (code != xbase::kSuccess) {
    SetError(kSetFieldAssign, code);
    return false;
  }
  return true;
}

bool CodebaseDataCommand::ExecuteDelete(DataConnection* connection)
{
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  xbase::Table* table = codebase ? codebase->GetTable() : nullptr;
  // Without a table the error state stands in for the engine's answer, which skips the flush and
  // leads to the error branch.
  int32_t code = table ? table->DeleteRec() : xbase::kErrorState;
  if (code == xbase::kSuccess)
    code = table->Flush();
  if (code != xbase::kSuccess) {
    // The deletion mark is the record's first byte: not stored, like a field that was not set.
    SetError(kSetFieldAssign, code);
    return false;
  }
  return true;
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
