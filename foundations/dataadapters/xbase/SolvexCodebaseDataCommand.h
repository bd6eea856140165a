// The patient table's commands: select every patient (or those matching a name key), insert a
// patient with a new internal number, update and delete a patient by that number.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/dataadapters/xbase/CodebaseDataCommand.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class SolvexCodebaseDataConnection;

class SolvexCodebaseDataCommand : public CodebaseDataCommand
{
public:
  explicit SolvexCodebaseDataCommand(int32_t kind) : CodebaseDataCommand(kind) {}

  bool ExecuteSelect(DataConnection* connection) override;
  bool ExecuteInsert(DataConnection* connection) override;
  bool ExecuteUpdate(DataConnection* connection) override;
  bool ExecuteDelete(DataConnection* connection) override;
  // On the name tag: the key's family and given name parts (40 and 30 characters) are prefixes,
  // ignoring case, of the current record's.
  bool MatchesSelectKey(const std::string& tagName, const std::string& key) override;

  // How a parameter is judged.
  enum class Check
  {
    Required,          // present, non-empty, within the field
    NonEmptyIfPresent, // may be absent; when present as for Required
    EmptyAllowed,      // may be absent or empty
  };
  struct ParameterRule
  {
    int32_t field;
    int32_t error;
    Check check;
  };

private:
  bool CheckParameters(const ParameterMap* group, const ParameterRule* rules, size_t count);
  bool ToSystemCodePage(ParameterMap* group, const ParameterRule* rules, size_t count,
                        int32_t otherError);
  bool Select(CodebaseDataConnection& connection);
  bool ReadRecord(xbase::Table& table);
  bool Insert(CodebaseDataConnection& connection);
  bool Update(CodebaseDataConnection& connection, const std::string& numero);
  bool Delete(CodebaseDataConnection& connection, const std::string& numero);
  bool CheckNewPatient(xbase::Table& table, const ParameterMap& group);
  std::string NewInternalPatientId(xbase::Table& table, const ParameterMap& group);
  // Positions on the patient of an internal number; false with the error set.
  bool FindPatient(xbase::Table& table, const std::string& numero, int32_t notFoundError);
  bool CheckOtherPatient(xbase::Table& table, const ParameterMap& group, const std::string& numero);

  xbase::Table* selectTable_ = nullptr;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
