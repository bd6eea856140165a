// Turns each record the patient select reads into a patient row of the target data set.
#pragma once

#include <string>

#include "foundations/dataadapters/xbase/DataCommandCallbackHandler.h"

namespace VemraDental::DataModule {
class DataSet;
}

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class SolvexCodebaseDataAdapterCallbackHandler : public DataCommandCallbackHandler
{
public:
  SolvexCodebaseDataAdapterCallbackHandler(const std::string& tableName, DataSet* target)
      : tableName_(tableName), target_(target)
  {
  }

  // The group's values are UTF-8 already (the select converts them from the code page). A blank
  // field leaves its member null.
  bool OnRecord(DataCommand::ParameterMap& group) override;

  const std::string& GetTableName() const { return tableName_; }
  DataSet* GetTarget() const { return target_; }

private:
  std::string tableName_;
  DataSet* target_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
