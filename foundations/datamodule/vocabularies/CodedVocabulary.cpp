/*
 * Searches a vocabulary's tables to turn a value into its code text or name, and a text back into
 * a value. Find serves both conversions from a value, while Parse scans the rows and then the
 * alternatives, so the first match in that order wins. Conversions only read the tables.
 */
#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace velor::datamodule {

const CodedRow* CodedVocabulary::Find(int32_t value) const
{
  // Most tables number their rows from their first value without gaps.
  if (!rows.empty()) {
    // The 64-bit subtraction cannot overflow. In a table starting at 0, value 3 tries index 3, and
    // the row is taken only if it really holds 3.
    const int64_t index = int64_t{value} - rows.front().value;
    if (index >= 0 && index < static_cast<int64_t>(rows.size()) &&
        rows[static_cast<size_t>(index)].value == value)
      return &rows[static_cast<size_t>(index)];
  }
  for (const CodedRow& row : rows)
    if (row.value == value)
      return &row;
  return nullptr;
}

std::string CodedVocabulary::CodeText(int32_t value, const std::string& raw) const
{
  // Tested before the lookup, so the unknown row's code is never written.
  if (value == unknown)
    return raw;
  if (const CodedRow* row = Find(value))
    return row->code;
  switch (outsideCode) {
  case OutsideCode::Raw:
    return raw;
  case OutsideCode::Fixed:
    return outsideCodeText;
  case OutsideCode::Empty:
    break;
  }
  return std::string();
}

std::string CodedVocabulary::Name(int32_t value) const
{
  if (const CodedRow* row = Find(value))
    return row->name;
  return outsideName;
}

int32_t CodedVocabulary::Parse(const std::string& text) const
{
  const std::string key = lowerCaseParse ? ToLowerCopy(text) : text;
  auto matches = [&](const char* code) {
    return lowerCaseParse ? ToLowerCopy(code) == key : key == code;
  };
  for (const CodedRow& row : rows) {
    if (row.value == unknown && !unknownCodeParses)
      continue;
    if (matches(row.code))
      return row.value;
  }
  for (const CodedRow& row : alternatives)
    if (matches(row.code))
      return row.value;
  return unknown;
}

} // namespace velor::datamodule
