// One operation of a back end (select, insert, update, delete) with its input: a source row, a
// target data set, or filed parameters and conditions.
#pragma once

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/adapterbase/framework/DataCommandParameter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace VemraDental::DataModule {
class DataRow;
class DataSet;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule {
class DataConnection;

namespace DataCommandKind {
enum Enum : int32_t
{
  // The dummy command's kind.
  None = -1,
  Select = 0,
  Insert = 1,
  Update = 2,
  Delete = 3
};
} // namespace DataCommandKind

// What the xBase select calls for each record it finds.
class DataCommandRecordHandler
{
public:
  virtual ~DataCommandRecordHandler() = default;
};

class DataCommand
{
public:
  using ParameterMap = std::map<std::string, std::unique_ptr<DataCommandParameter>>;
  using GroupMap = std::map<std::string, std::unique_ptr<ParameterMap>>;

  DataCommand(int32_t adapterType, int32_t kind) : adapterType_(adapterType), kind_(kind) {}
  DataCommand(const DataCommand&) = delete;
  DataCommand& operator=(const DataCommand&) = delete;

  // The base deletes every condition and parameter whatever the flag says.
  virtual void Clear(bool flag);
  virtual ~DataCommand();
  virtual bool CanExecute() { return false; }
  // Dispatches by kind; false for a connection of another adapter type.
  virtual bool Execute(DataConnection* connection);
  // A new parameter of this command's adapter type with an empty value, owned by the caller.
  virtual std::unique_ptr<DataCommandParameter> CreateParameter(const std::string& group,
                                                                const std::string& name);
  virtual bool ExecuteSelect(DataConnection* connection);
  virtual bool ExecuteInsert(DataConnection* connection);
  virtual bool ExecuteUpdate(DataConnection* connection);
  virtual bool ExecuteDelete(DataConnection* connection);

  void SetSourceRow(DataRow* row);
  void SetTarget(DataSet* dataSet);
  // The command takes the parameter when it files it; a refused one is deleted.
  bool AddCondition(std::unique_ptr<DataCommandParameter> parameter);
  bool AddParameter(std::unique_ptr<DataCommandParameter> parameter);
  ParameterMap* FindConditions(const std::string& group) const;
  ParameterMap* FindParameters(const std::string& group) const;
  DataCommandParameter* FindParameter(const std::string& group, const std::string& name) const;
  int32_t CountParameters(const std::string& group) const;
  bool RemoveParameter(const std::string& group, const std::string& name);
  void ClearParameters() { parameters_.clear(); }
  void ClearConditions() { conditions_.clear(); }
  void SetRecordHandler(DataCommandRecordHandler* handler) { recordHandler_ = handler; }

  int32_t GetAdapterType() const { return adapterType_; }
  int32_t GetKind() const { return kind_; }
  DataAdapterError& GetError() { return error_; }
  const DataAdapterError& GetError() const { return error_; }
  DataCommandRecordHandler* GetRecordHandler() const { return recordHandler_; }
  DataRow* GetSourceRow() const { return sourceRow_; }
  DataSet* GetTarget() const { return target_; }
  const GroupMap& GetConditions() const { return conditions_; }
  const GroupMap& GetParameters() const { return parameters_; }

private:
  static bool File(GroupMap& map, std::unique_ptr<DataCommandParameter> parameter);

  int32_t adapterType_;
  int32_t kind_;
  DataAdapterError error_;
  DataCommandRecordHandler* recordHandler_ = nullptr;
  GroupMap conditions_;
  GroupMap parameters_;
  DataRow* sourceRow_ = nullptr;
  DataSet* target_ = nullptr;
};
} // namespace VemraDental::DataModule::DataAdapterModule
