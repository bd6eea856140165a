// The link to one xBase table in a folder, through the table engine: opened and closed around
// every command, with a fresh engine context at each open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundations/adapterbase/framework/DataConnection.h"
#include "platform/xbase/Engine.h"
#include "platform/xbase/Table.h"

namespace velor::dataadapters {
// The engine context of a connection: set up afresh for each open, released on close.
struct CodebaseEngineContext
{
  xbase::Engine engine;
  bool initialised = false;
};

// Holds the open table, null while closed.
struct CodebaseTableHolder
{
  std::unique_ptr<xbase::Table> table;
};
} // namespace velor::dataadapters

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class CodebaseDataConnection : public DataConnection
{
public:
  CodebaseDataConnection(const std::string& folder, const std::string& tableName,
                         bool createIfMissing);

  // Closes the table and drops the engine objects (the connection is then no longer
  // initialized); clears the error when the flag is set.
  void Clear(bool flag) override;
  ~CodebaseDataConnection() override;
  // Folder and table name given, and both engine objects present.
  bool IsInitialized() override;
  bool Open(bool mode) override;
  bool Close() override;
  bool DoOpen(bool) override { return false; }
  virtual bool CreateTable() = 0;
  virtual bool OpenTable() = 0;

  const std::string& GetFolder() const { return folder_; }
  const std::string& GetTableName() const { return tableName_; }
  bool GetCreateIfMissing() const { return createIfMissing_; }
  void SetCreateIfMissing(bool create) { createIfMissing_ = create; }
  // The open table, or null.
  xbase::Table* GetTable() const;
  // The folder without trailing blanks and line ends, a backslash, the table name.
  std::string GetTablePath() const;

protected:
  // Releases the engine context and sets it up again with the access mode given.
  void FreshContext(xbase::Access access);
  void ReleaseContext();
  int32_t EngineCode() const;
  void SetError(int32_t code, int32_t nativeCode);

  std::unique_ptr<velor::dataadapters::CodebaseEngineContext> context_;
  std::unique_ptr<velor::dataadapters::CodebaseTableHolder> holder_;

private:
  std::string folder_;
  std::string tableName_;
  bool createIfMissing_ = false;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
