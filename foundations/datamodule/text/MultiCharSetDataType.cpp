/*
 * Keeps a Specific Character Set list usable for the text readers and writers. Construction and
 * separator-based parsing see to it that position 0 holds a term, and ToList passes the terms on
 * as plain enum values for splitting, decoding and encoding.
 */
#include "foundations/datamodule/text/MultiCharSetDataType.h"

namespace VemraDental::DataModule {
MultiCharSetDataType::MultiCharSetDataType(const CharSet::Enum& value)
{
  // Iso2022Ir87, for example, becomes Iso2022Ir6 at position 0 and Iso2022Ir87 at position 1.
  if (value >= CharSet::Iso2022Ir87 && value <= CharSet::Iso2022Ir159) {
    Set(0, CharSet::Iso2022Ir6, "");
    Set(1, value, "");
    return;
  }
  Set(0, value, "");
}

void MultiCharSetDataType::Set(unsigned position, CharSet::Enum value, const std::string& raw)
{
  CodedStringDataType<CharSet::Enum>& element = (*this)[position];
  if (raw.empty())
    element.SetValue(value);
  else
    element.FromString(raw);
}

int32_t MultiCharSetDataType::FromString(const std::string& text, const std::string& separator)
{
  MultiCodedStringDataType::FromString(text, separator);
  if (GetCount() == 0) {
    Set(0, CharSet::Default, "");
    return static_cast<int32_t>(GetCount());
  }
  // With a backslash as separator, "\ISO 2022 IR 87" leaves position 0 unset; it becomes
  // Iso2022Ir6 and the parsed term stays at position 1.
  const auto first = elements_.find(0);
  if (first == elements_.end() || first->second.IsNull())
    Set(0, CharSet::Iso2022Ir6, CharSetToCodeString(CharSet::Iso2022Ir6, ""));
  return static_cast<int32_t>(GetCount());
}

bool MultiCharSetDataType::operator==(const MultiCharSetDataType& other) const
{
  if (GetCount() != other.GetCount())
    return false;
  auto theirs = other.elements_.begin();
  for (const auto& [index, element] : elements_) {
    // A null element on either side makes the lists unequal, even when both are null at the same
    // index.
    if (index != theirs->first || element.IsNull() || theirs->second.IsNull() ||
        element.GetValue() != theirs->second.GetValue())
      return false;
    ++theirs;
  }
  return true;
}

CharSet::Enum MultiCharSetDataType::First() const
{
  const auto first = elements_.find(0);
  if (first == elements_.end() || first->second.IsNull())
    return CharSet::Default;
  return first->second.GetValue();
}

velor::datamodule::CharSetList MultiCharSetDataType::ToList() const
{
  // Starting from First means the result is never empty. Gaps close up: values at positions 0 and
  // 2 give two entries.
  velor::datamodule::CharSetList list{First()};
  for (const auto& [index, element] : elements_)
    if (index > 0 && !element.IsNull())
      list.push_back(element.GetValue());
  return list;
}

bool NeedsSpecificCharacterSet(const MultiCharSetDataType& list, bool flag)
{
  // A false flag answers true for every list; the content counts only when the flag is true.
  if (!flag)
    return true;
  if (list.IsNull())
    return false;
  const auto& elements = list.GetElements();
  if (elements.size() == 1 && !elements.begin()->second.IsNull() &&
      elements.begin()->second.GetValue() == CharSet::Default)
    return false;
  return true;
}
} // namespace VemraDental::DataModule
