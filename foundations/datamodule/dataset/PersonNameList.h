// Lists of person names (physicians, operators, other names): described name by name.
#pragma once

#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

#include <string>

namespace VemraDental::DataModule {
inline std::string MultiValueElementDescription(const PersonNameDataType& element)
{
  return element.ToText("^", "=", velor::core::Charset::Utf8);
}
} // namespace VemraDental::DataModule
