// What the xBase select calls for each record it reads: the record's values, by field name, in
// the command's parameter group. Answering false stops the select.
#pragma once

#include "foundations/adapterbase/framework/DataCommand.h"

namespace VemraDental::DataModule::DataAdapterModule {

class DataCommandCallbackHandler : public DataCommandRecordHandler
{
public:
  virtual bool OnRecord(DataCommand::ParameterMap& group) = 0;
};

} // namespace VemraDental::DataModule::DataAdapterModule
