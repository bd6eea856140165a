/*
 * Manages the life of one table handle and the engine context it is opened in. Open checks the
 * set-up and leaves the real work to the derived class's OpenTable, whose answer becomes the open
 * state. Close flushes, closes and then replaces the engine. Clear drops the holder and context
 * themselves, after which Open and Close fail as not initialized.
 */
#include "foundations/dataadapters/xbase/CodebaseDataConnection.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
constexpr int32_t kOpenNotInitialized = 12;
constexpr int32_t kCloseNotInitialized = 15;
constexpr int32_t kCloseFailed = 16;
} // namespace

CodebaseDataConnection::CodebaseDataConnection(const std::string& folder,
                                               const std::string& tableName, bool createIfMissing)
    : DataConnection(DataAdapterType::SolvexCodebase),
      context_(std::make_unique<velor::dataadapters::CodebaseEngineContext>()),
      holder_(std::make_unique<velor::dataadapters::CodebaseTableHolder>()), folder_(folder),
      tableName_(tableName), createIfMissing_(createIfMissing)
{
}

CodebaseDataConnection::~CodebaseDataConnection()
{
  // A false flag keeps the base class's Clear out of the destructor.
  CodebaseDataConnection::Clear(false);
}

void CodebaseDataConnection::Clear(bool flag)
{
  // The table goes before the engine context, as in Close.
  if (holder_)
    holder_->table.reset();
  SetOpen(false);
  context_.reset();
  holder_.reset();
  if (flag)
    DataConnection::Clear(flag);
}

bool CodebaseDataConnection::IsInitialized()
{
  return !folder_.empty() && !tableName_.empty() && context_ && holder_;
}

std::string CodebaseDataConnection::GetTablePath() const
{
  // A folder "D:\data " and a table "PAT" give "D:\data\PAT"; leading blanks are kept.
  return StringTrimRight(folder_, " \t\r\n") + "\\" + tableName_;
}

xbase::Table* CodebaseDataConnection::GetTable() const
{
  return holder_ ? holder_->table.get() : nullptr;
}

bool CodebaseDataConnection::Open(bool)
{
  if (!IsInitialized()) {
    SetError(kOpenNotInitialized, 0);
    return false;
  }
  // A second Open succeeds without calling OpenTable again.
  if (IsOpen())
    return true;
  SetOpen(OpenTable());
  return IsOpen();
}

bool CodebaseDataConnection::Close()
{
  if (!IsInitialized()) {
    SetError(kCloseNotInitialized, 0);
    return false;
  }
  // Closing a connection that is not open counts as success.
  if (!IsOpen() || !GetTable())
    return true;
  int32_t code = holder_->table->Flush();
  // Close runs even when the flush failed; the flush's code is then the one reported, otherwise
  // that of Close.
  const int32_t closed = holder_->table->Close();
  if (code == xbase::kSuccess)
    code = closed;
  // The engine lets go of the files whatever the answer, so the handle goes in every case.
  holder_->table.reset();
  ReleaseContext();
  SetOpen(false);
  if (code != xbase::kSuccess) {
    SetError(kCloseFailed, code);
    return false;
  }
  return true;
}

void CodebaseDataConnection::FreshContext(xbase::Access access)
{
  // The old engine is replaced first, so the access mode is set on a new one. The context must
  // exist, as it does until Clear.
  ReleaseContext();
  context_->engine.SetAccessMode(access);
  context_->initialised = true;
}

void CodebaseDataConnection::ReleaseContext()
{
  context_->engine = xbase::Engine();
  context_->initialised = false;
}

int32_t CodebaseDataConnection::EngineCode() const
{
  return context_ ? context_->engine.ErrorCode() : 0;
}

void CodebaseDataConnection::SetError(int32_t code, int32_t nativeCode)
{
  GetError().Set(code, nativeCode, DataAdapterErrorText(code));
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
