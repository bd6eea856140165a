/*
 * Creates the patient table and opens it, both in the mode that exclusiveAccess_ selects. An
 * opened table is left in holder_->table, while creation closes its table again and releases the
 * context. A failed open creates the table and tries once more, but only when create-if-missing is
 * set. Error 13 therefore means that no creation was attempted, and 14 that the open after it
 * failed as well.
 */
#include "foundations/dataadapters/xbase/SolvexCodebaseDataConnection.h"

#include "foundations/dataadapters/xbase/CodebasePatientTable.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
constexpr int32_t kCreateNotInitialized = 10;
constexpr int32_t kCreateFailed = 11;
constexpr int32_t kOpenFailed = 13;
constexpr int32_t kOpenFailedAfterCreate = 14;
} // namespace

xbase::Access SolvexCodebaseDataConnection::AccessMode() const
{
  return exclusiveAccess_ ? xbase::Access::Exclusive : xbase::Access::Shared;
}

bool SolvexCodebaseDataConnection::CreateTable()
{
  if (!IsInitialized()) {
    SetError(kCreateNotInitialized, 0);
    return false;
  }
  FreshContext(AccessMode());
  // The engine hands the new table back open: it is closed again at once.
  std::unique_ptr<xbase::Table> created = xbase::Table::Create(
      context_->engine, GetTablePath(), velor::dataadapters::PatientFieldTable(),
      velor::dataadapters::PatientTagTable());
  // Read before the table is closed, so the code tested and reported is the one creation left.
  const int32_t code = EngineCode();
  created.reset();
  if (code != xbase::kSuccess) {
    SetError(kCreateFailed, code);
    return false;
  }
  ReleaseContext();
  return true;
}

bool SolvexCodebaseDataConnection::OpenTable()
{
  FreshContext(AccessMode());
  holder_->table = xbase::Table::Open(context_->engine, GetTablePath());
  if (holder_->table && EngineCode() >= 0)
    return true;
  // The test above also rejects a table that came with a negative engine code, so there may be one
  // to drop here.
  holder_->table.reset();
  if (!GetCreateIfMissing()) {
    SetError(kOpenFailed, EngineCode());
    return false;
  }
  CreateTable();
  FreshContext(AccessMode());
  holder_->table = xbase::Table::Open(context_->engine, GetTablePath());
  if (holder_->table && EngineCode() >= 0)
    return true;
  holder_->table.reset();
  SetError(kOpenFailedAfterCreate, EngineCode());
  return false;
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
