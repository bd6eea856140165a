// The connection to the patient table: creates it with the patient layout and opens it shared
// (reads) or exclusively (writes).
#pragma once

#include "foundations/dataadapters/xbase/CodebaseDataConnection.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class SolvexCodebaseDataConnection : public CodebaseDataConnection
{
public:
  SolvexCodebaseDataConnection(const std::string& folder, const std::string& tableName,
                               bool createIfMissing)
      : CodebaseDataConnection(folder, tableName, createIfMissing)
  {
  }

  bool CreateTable() override;
  bool OpenTable() override;

  bool GetExclusiveAccess() const { return exclusiveAccess_; }
  void SetExclusiveAccess(bool exclusive) { exclusiveAccess_ = exclusive; }

private:
  xbase::Access AccessMode() const;

  bool exclusiveAccess_ = false;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
