/*
 * Translates filter names to identifiers and back by linear search over two constant tables built
 * from the shared row macros. Generic and modality names stay in separate tables, and only the
 * modality table serves the way back.
 */
#include "foundations/processing/factory/FilterNames.h"

#include <span>

#include "foundations/processing/factory/FilterIdentifierRows.inc"

using namespace velor::processing;

namespace {

struct FilterName
{
  int32_t id;
  const char* name;
};

// The variadic part swallows the class and its arguments, so no filter header is needed.
#define VELOR_FILTER_NAME(id, name, ...) {id, name},
constexpr FilterName kGenericNames[] = {VELOR_GENERIC_FILTER_ROWS(VELOR_FILTER_NAME)};
constexpr FilterName kModalityNames[] = {VELOR_MODALITY_FILTER_ROWS(VELOR_FILTER_NAME)};
#undef VELOR_FILTER_NAME

int32_t IdFromName(std::span<const FilterName> names, const std::string& name)
{
  for (const FilterName& entry : names) {
    if (name == entry.name) {
      return entry.id;
    }
  }
  // Zero is outside both identifier ranges, so it can mean "not found".
  return 0;
}

} // namespace

namespace velor::processing {

int32_t GenericFilterIdFromName(const std::string& name)
{
  return IdFromName(kGenericNames, name);
}

int32_t FilterIdFromName(const std::string& name)
{
  return IdFromName(kModalityNames, name);
}

std::string FilterNameFromId(int32_t id, const std::string& defaultText)
{
  for (const FilterName& entry : kModalityNames) {
    if (entry.id == id) {
      return entry.name;
    }
  }
  return defaultText;
}

} // namespace velor::processing
