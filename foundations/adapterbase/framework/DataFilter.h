// The search criteria an adapter carries for the back ends that filter their rows.
#pragma once

#include <string>

namespace VemraDental::DataModule::DataAdapterModule {
class DataFilter
{
public:
  DataFilter() = default;
  DataFilter(const DataFilter&) = default;
  DataFilter& operator=(const DataFilter&) = default;
  virtual ~DataFilter() = default;

  std::string FirstName;
  std::string LastName;
  std::string BirthDate;
  std::string StudyID;
};
} // namespace VemraDental::DataModule::DataAdapterModule
