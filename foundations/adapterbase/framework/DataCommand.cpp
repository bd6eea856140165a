/*
 * Keeps a command's input and routes Execute to the operation of its kind. Input is either a
 * source row, a target data set or parameters filed by group and name; setting a row or target
 * clears the parameters, while conditions stay until cleared separately. The base operations
 * return false, so a back end overrides those it supports.
 */
#include "foundations/adapterbase/framework/DataCommand.h"

#include "foundations/adapterbase/framework/DataConnection.h"

namespace VemraDental::DataModule::DataAdapterModule {

void DataCommand::Clear(bool /*flag*/)
{
  conditions_.clear();
  parameters_.clear();
}

DataCommand::~DataCommand()
{
  // Named with its class because a virtual call in a destructor does not reach a subclass's
  // override; a subclass must release its own state itself.
  DataCommand::Clear(true);
}

bool DataCommand::Execute(DataConnection* connection)
{
  if (connection == nullptr || connection->GetAdapterType() != adapterType_)
    return false;
  switch (kind_) {
  case DataCommandKind::Select:
    return ExecuteSelect(connection);
  case DataCommandKind::Insert:
    return ExecuteInsert(connection);
  case DataCommandKind::Update:
    return ExecuteUpdate(connection);
  case DataCommandKind::Delete:
    return ExecuteDelete(connection);
  default:
    return false;
  }
}

std::unique_ptr<DataCommandParameter> DataCommand::CreateParameter(const std::string& group,
                                                                   const std::string& name)
{
  return std::make_unique<DataCommandParameter>(adapterType_, group, name);
}

bool DataCommand::ExecuteSelect(DataConnection* /*connection*/)
{
  return false;
}

bool DataCommand::ExecuteInsert(DataConnection* /*connection*/)
{
  return false;
}

bool DataCommand::ExecuteUpdate(DataConnection* /*connection*/)
{
  return false;
}

bool DataCommand::ExecuteDelete(DataConnection* /*connection*/)
{
  return false;
}

// Row and target exclude each other: setting one nulls the other. Both pointers are only borrowed.
void DataCommand::SetSourceRow(DataRow* row)
{
  ClearParameters();
  sourceRow_ = row;
  target_ = nullptr;
}

void DataCommand::SetTarget(DataSet* dataSet)
{
  ClearParameters();
  target_ = dataSet;
  sourceRow_ = nullptr;
}

// Creates the group on first use. A refused duplicate never leaves an empty group behind, since a
// name can only clash in a group that already has entries.
bool DataCommand::File(GroupMap& map, std::unique_ptr<DataCommandParameter> parameter)
{
  auto group = map.find(parameter->GetGroup());
  if (group == map.end()) {
    group = map.emplace(parameter->GetGroup(), std::make_unique<ParameterMap>()).first;
  }
  // Copied so that the key does not depend on the parameter, which emplace may take over and
  // destroy.
  const std::string name = parameter->GetName();
  // An existing entry of that name stays; the newcomer is not filed.
  return group->second->emplace(name, std::move(parameter)).second;
}

bool DataCommand::AddCondition(std::unique_ptr<DataCommandParameter> parameter)
{
  if (parameter == nullptr || parameter->GetAdapterType() != adapterType_)
    return false;
  return File(conditions_, std::move(parameter));
}

bool DataCommand::AddParameter(std::unique_ptr<DataCommandParameter> parameter)
{
  if (parameter == nullptr || parameter->GetAdapterType() != adapterType_)
    return false;
  // Filed parameters replace the source row as input; this happens even if the name then turns out
  // to be taken. The target is left alone.
  sourceRow_ = nullptr;
  return File(parameters_, std::move(parameter));
}

DataCommand::ParameterMap* DataCommand::FindConditions(const std::string& group) const
{
  auto found = conditions_.find(group);
  return found == conditions_.end() ? nullptr : found->second.get();
}

DataCommand::ParameterMap* DataCommand::FindParameters(const std::string& group) const
{
  auto found = parameters_.find(group);
  return found == parameters_.end() ? nullptr : found->second.get();
}

DataCommandParameter* DataCommand::FindParameter(const std::string& group,
                                                 const std::string& name) const
{
  ParameterMap* parameters = FindParameters(group);
  if (parameters == nullptr)
    return nullptr;
  auto found = parameters->find(name);
  return found == parameters->end() ? nullptr : found->second.get();
}

int32_t DataCommand::CountParameters(const std::string& group) const
{
  ParameterMap* parameters = FindParameters(group);
  // A missing group and an emptied one both count as 0.
  return parameters == nullptr ? 0 : static_cast<int32_t>(parameters->size());
}

bool DataCommand::RemoveParameter(const std::string& group, const std::string& name)
{
  ParameterMap* parameters = FindParameters(group);
  // Removing the last parameter leaves its empty group in the map, so FindParameters still returns
  // a non-null map for it.
  return parameters != nullptr && parameters->erase(name) == 1;
}

} // namespace VemraDental::DataModule::DataAdapterModule
