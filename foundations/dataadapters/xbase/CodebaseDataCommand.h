// The table operations every xBase command shares: append a record from the parameters, assign
// the parameters to the current record, mark the current record deleted.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataCommand.h"

namespace xbase {
class Table;
}

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class CodebaseDataConnection;

class CodebaseDataCommand : public DataCommand
{
public:
  explicit CodebaseDataCommand(int32_t kind);

  bool ExecuteSelect(DataConnection*) override { return false; }
  // Appends a record holding the parameters of the group named after the table, then flushes.
  bool ExecuteInsert(DataConnection* connection) override;
  // Assigns the parameters to the current record, then flushes.
  bool ExecuteUpdate(DataConnection* connection) override;
  // Marks the current record deleted, then flushes.
  bool ExecuteDelete(DataConnection* connection) override;
  // Whether the current record matches a select key of the tag.
  virtual bool MatchesSelectKey(const std::string& tagName, const std::string& key);

protected:
  void SetError(int32_t code, int32_t nativeCode);
  // The connection when it is an xBase one, else null.
  static CodebaseDataConnection* CodebaseConnection(DataConnection* connection);

private:
  bool AssignParameters(xbase::Table& table, const ParameterMap& group);
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
