/*
 * Translates filter identifiers to and from text. Parse asks the factory's name lookups, while
 * CodeText chooses its source by the identifier's range.
 */
#include "foundations/datamodule/vocabularies/AlgorithmId.h"

#include "foundations/processing/factory/FilterNames.h"

using namespace velor::processing;

namespace AlgorithmId {

namespace {

constexpr velor::datamodule::CodedRow Rows[] = {VELOR_ALGORITHM_ID_ROWS(VELOR_CODED_TABLE_ROW)};

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, Unknown, false, {}, velor::datamodule::OutsideCode::Raw, "", "Invalid AlgorithmId",
    false};

// A range test, so it depends on the numeric values of the enumerators between these two.
bool IsGeneric(Enum value)
{
  return value >= ENHANCEFILTER && value <= EMBOSSFILTER;
}

bool IsLut(Enum value)
{
  return value >= ZEP5PERIO && value <= COLOR2;
}

} // namespace

std::string CodeText(Enum value, const std::string& raw)
{
  if (IsGeneric(value))
    return Vocabulary.CodeText(value, raw);
  if (IsLut(value)) {
    return FilterNameFromId(value, raw);
  }
  // An unknown code is written back as it was read.
  return raw;
}

std::string Name(Enum value)
{
  return Vocabulary.Name(value);
}

Enum Parse(const std::string& code)
{
  int32_t id = GenericFilterIdFromName(code);
  // The second lookup runs only when the first gives 0; if both do, the result is Unknown.
  if (id == 0)
    id = FilterIdFromName(code);
  return static_cast<Enum>(id);
}

} // namespace AlgorithmId
