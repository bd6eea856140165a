// A value of an xBase command, named by its field and filed under the table's name; memo fields
// are marked.
#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataCommandParameter.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class CodebaseDataCommandParameter : public DataCommandParameter
{
public:
  CodebaseDataCommandParameter(const std::string& group, const std::string& fieldName, bool memo);
  CodebaseDataCommandParameter(const std::string& group, const std::string& fieldName,
                               const std::string& value, bool memo);

  // Empties the name only when the flag is set.
  void Clear(bool flag) override;

  bool IsMemo() const { return memo_; }

private:
  bool memo_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
