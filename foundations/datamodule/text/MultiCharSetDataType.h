// The Specific Character Set attribute: the list of defined terms, value 1 first.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/datamodule/text/CharSet.h"
#include "foundations/datamodule/text/Iso2022Text.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"

namespace VemraDental::DataModule {
class MultiCharSetDataType
    : public MultiCodedStringDataType<CodedStringDataType<CharSet::Enum>, unsigned>
{
public:
  MultiCharSetDataType() = default;
  // 28 and 29 stand alone, 25 to 27 follow the default repertoire in its code-extension form.
  MultiCharSetDataType(const CharSet::Enum& value);

  using MultiCodedStringDataType::FromString;
  // Parses, then gives an empty or missing value 1 the default repertoire's code-extension term
  // (or the default repertoire alone to an empty list); answers the number of values held.
  int32_t FromString(const std::string& text, const std::string& separator) override;

  bool operator==(const MultiCharSetDataType& other) const;

  // Value 1, or the default repertoire when it is missing or null.
  CharSet::Enum First() const;
  // Value 1 (as First gives it), then the other values that are set, in position order.
  velor::datamodule::CharSetList ToList() const;

private:
  void Set(unsigned position, CharSet::Enum value, const std::string& raw);
};

// Whether a Specific Character Set element is to be written for the list.
bool NeedsSpecificCharacterSet(const MultiCharSetDataType& list, bool flag);
} // namespace VemraDental::DataModule
