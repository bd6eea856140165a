/*
 * Turns numeric tooth and region values into the code, scheme and meaning texts of code sequence
 * items. Both tables are built at compile time from row macros and indexed directly by value, so a
 * row's position is its identity. Index 0 stands for no tooth or no region, and the lookups check
 * the range before they index.
 */
#include "foundations/datamodule/blocks/AnatomicVocabularies.h"

#include "foundations/datamodule/blocks/AnatomicRegionRows.inc"
#include "foundations/datamodule/blocks/ToothNumberRows.inc"

namespace VemraDental::DataModule {
namespace {

constexpr const char* SnomedScheme = "SRT";

// The value only decides whether scheme and FDI text stay empty, as they do for 0; it does not
// place the row, so rows must be listed in value order. The FDI argument is used twice: 11 gives
// the number 11 and, stringified, the text "11".
#define VELOR_TOOTH_ENTRY(value, name, code, meaning, fdi, universal)                              \
  ToothEntry{                                                                                      \
      name,     code, meaning, (value) == 0 ? "" : SnomedScheme, fdi, (value) == 0 ? "" : #fdi,    \
      universal},
constexpr ToothEntry ToothTable[] = {VELOR_TOOTH_ROWS(VELOR_TOOTH_ENTRY)};
#undef VELOR_TOOTH_ENTRY
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof(ToothTable) / sizeof(ToothTable[0]) == ToothNumber::Count);

struct RegionEntry
{
  const char* codeValue;
  const char* codeMeaning;
};

#define VELOR_REGION_ENTRY(value, code, meaning) RegionEntry{code, meaning},
// Entry 0 is written here, so the included rows have to start at value 1. The macro drops their
// value argument, and position alone counts.
constexpr RegionEntry RegionTable[] = {RegionEntry{"", "Unknown"},
                                       VELOR_ANATOMIC_REGION_ROWS(VELOR_REGION_ENTRY)};
#undef VELOR_REGION_ENTRY
static_assert(sizeof(RegionTable) / sizeof(RegionTable[0]) == AnatomicRegion::Count);

} // namespace

const ToothEntry& ToothNumber::GetEntry(uint32_t value)
{
  return ToothTable[value < Count ? value : 0];
}

// The fallback is returned for 0 as well as for 53 and above, whereas GetEntry maps both to entry
// 0.
std::string ToothNumber::GetCodeValueOr(uint32_t value, const std::string& fallback)
{
  return IsKnown(value) ? std::string(ToothTable[value].codeValue) : fallback;
}

std::string ToothNumber::GetCodeMeaning(uint32_t value)
{
  return GetEntry(value).codeMeaning;
}

std::string ToothNumber::GetCodingScheme(uint32_t value)
{
  return GetEntry(value).codingScheme;
}

uint32_t ToothNumber::FromFdiNumber(int32_t number)
{
  for (uint32_t value = 0; value < Count; ++value)
    if (ToothTable[value].fdiNumber == number)
      return value;
  return 0;
}

// Three cases: 0 returns the raw text, 1 to 121 the table's code, and 122 or more an empty string.
std::string AnatomicRegionCodeValue(uint32_t value, const std::string& raw)
{
  if (value == 0)
    return raw;
  return value < AnatomicRegion::Count ? RegionTable[value].codeValue : "";
}

std::string AnatomicRegionCodingScheme(uint32_t value)
{
  return value != 0 && value < AnatomicRegion::Count ? SnomedScheme : "";
}

// Value 0 reads entry 0 and so yields "Unknown", although its scheme is empty.
std::string AnatomicRegionCodeMeaning(uint32_t value)
{
  return value < AnatomicRegion::Count ? RegionTable[value].codeMeaning : "";
}

// Passing an empty raw text makes value 0 produce an empty code value.
std::string AnatomicRegion::CodeValue(uint32_t value)
{
  return AnatomicRegionCodeValue(value, std::string());
}
std::string AnatomicRegion::CodingScheme(uint32_t value)
{
  return AnatomicRegionCodingScheme(value);
}
std::string AnatomicRegion::CodeMeaning(uint32_t value)
{
  return AnatomicRegionCodeMeaning(value);
}

} // namespace VemraDental::DataModule
