/*
 * Builds a parameter tagged as belonging to the xBase adapter, with the memo mark kept beside what
 * the base class stores.
 */
#include "foundations/dataadapters/xbase/CodebaseDataCommandParameter.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

CodebaseDataCommandParameter::CodebaseDataCommandParameter(const std::string& group,
                                                           const std::string& fieldName, bool memo)
    : DataCommandParameter(DataAdapterType::SolvexCodebase, group, fieldName), memo_(memo)
{
}

CodebaseDataCommandParameter::CodebaseDataCommandParameter(const std::string& group,
                                                           const std::string& fieldName,
                                                           const std::string& value, bool memo)
    : CodebaseDataCommandParameter(group, fieldName, memo)
{
  // The delegated constructor takes no value, so it is set once the base part exists.
  SetValue(value);
}

// With a false flag this does nothing at all: name and value both stay.
void CodebaseDataCommandParameter::Clear(bool flag)
{
  if (flag)
    DataCommandParameter::Clear(flag);
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
