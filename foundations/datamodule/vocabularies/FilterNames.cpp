/*
 * Translates between filter names and numeric ids with one table built from the algorithm rows.
 * Each name lookup searches a single id range of that table, and the id lookup serves the LUT
 * range alone. Names are compared exactly, and the first match wins.
 */
#include "foundations/datamodule/vocabularies/FilterNames.h"

#include "foundations/datamodule/vocabularies/AlgorithmIdRows.inc"

#include <string_view>

namespace velor::datamodule {

namespace {

struct FilterName
{
  int32_t id;
  const char* name;
};

#define VELOR_FILTER_NAME(enumerator, id, code, text) {id, code},
constexpr FilterName Names[] = {VELOR_ALGORITHM_ID_ROWS(VELOR_FILTER_NAME)};
#undef VELOR_FILTER_NAME

constexpr int32_t GenericFirst = 10001;
constexpr int32_t GenericLast = 10012;
constexpr int32_t LutFirst = 20001;
constexpr int32_t LutLast = 20049;

int32_t IdFromName(const std::string& name, int32_t first, int32_t last)
{
  for (const FilterName& entry : Names)
    if (entry.id >= first && entry.id <= last && name == entry.name)
      return entry.id;
  // Zero lies outside both ranges, so it cannot be mistaken for a found id.
  return 0;
}

} // namespace

int32_t GenericFilterIdFromName(const std::string& name)
{
  return IdFromName(name, GenericFirst, GenericLast);
}

int32_t FilterIdFromName(const std::string& name)
{
  return IdFromName(name, LutFirst, LutLast);
}

void FilterNameFromId(std::string& out, int32_t id, const std::string& defaultText)
{
  // A generic id such as 10001 skips the search and gets the default text.
  if (id >= LutFirst && id <= LutLast) {
    for (const FilterName& entry : Names) {
      if (entry.id == id) {
        out = entry.name;
        return;
      }
    }
  }
  out = defaultText;
}

} // namespace velor::datamodule
