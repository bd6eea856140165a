/*
 * Turns a numeric filter identifier into a newly built filter. Two constant tables, expanded from
 * shared row macros, pair each identifier with a function that constructs one filter class with
 * fixed arguments. A lookup checks the range, subtracts the first identifier and calls the
 * function at that index. Compile-time checks tie the size and order of the tables to the
 * identifier ranges, so a missing or misplaced row stops the build.
 */
#include "foundations/processing/factory/FilterFactory.h"

#include <iterator>
#include <new>

#include "foundations/imaging/BufferTools.h"
#include "foundations/processing/factory/FilterIdentifierRows.inc"
#include "foundations/processing/filters/Algorithm_BCGFilter.h"
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"
#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"
#include "foundations/processing/filters/Algorithm_CRCEPHFilter.h"
#include "foundations/processing/filters/Algorithm_DXFilter.h"
#include "foundations/processing/filters/Algorithm_EmbossFilter.h"
#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"
#include "foundations/processing/filters/Algorithm_EnhancePANOFilter.h"
#include "foundations/processing/filters/Algorithm_FlipFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"
#include "foundations/processing/filters/Algorithm_LutFilter.h"
#include "foundations/processing/filters/Algorithm_PANOFilter.h"
#include "foundations/processing/filters/Algorithm_RotateFilter.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

constexpr int32_t kGenericFirst = 10001;
constexpr int32_t kGenericLast = 10012;
constexpr int32_t kModalityFirst = 20001;
constexpr int32_t kModalityLast = 20049;

// Whose kernel instance a filter takes.
BufferTools* Given(BufferTools* tools)
{
  return tools;
}

// Ignores the caller's instance. The parameter keeps the signature equal to that of Given, so
// either function can serve as ToolsOf in Make.
BufferTools* ProcessWide(BufferTools* /*tools*/)
{
  const bool buildTables = false;
  return GetBufferToolsInstance(BUFFERTOOLS_ANY, buildTables);
}

// One row of a factory table: the filter class, whose instance it takes and its constructor
// arguments after the instance.
template <class Filter, BufferTools* (*ToolsOf)(BufferTools*), auto... Arguments>
std::unique_ptr<Algorithm> Make(BufferTools* tools)
{
  // Only an allocation failure becomes null; other exceptions from a constructor reach the caller.
  try {
    return std::make_unique<Filter>(ToolsOf(tools), Arguments...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

struct FactoryRow
{
  int32_t id;
  std::unique_ptr<Algorithm> (*make)(BufferTools*);
};

// The name column is not used here. __VA_OPT__ adds the comma only when a row has constructor
// arguments.
#define VELOR_FACTORY_ROW(id, name, Filter, toolsOf, ...)                                          \
  {id, &Make<Filter, &toolsOf __VA_OPT__(, ) __VA_ARGS__>},
constexpr FactoryRow kGenericRows[] = {VELOR_GENERIC_FILTER_ROWS(VELOR_FACTORY_ROW)};
constexpr FactoryRow kModalityRows[] = {VELOR_MODALITY_FILTER_ROWS(VELOR_FACTORY_ROW)};
#undef VELOR_FACTORY_ROW

// The rows are in identifier order without gaps, so the identifier is the index.
template <size_t N>
std::unique_ptr<Algorithm> Create(const FactoryRow (&rows)[N], int32_t first, int32_t id,
                                  BufferTools* tools)
{
  // This check must precede the indexing below. With 12 rows starting at 10001 it accepts 10001 to
  // 10012, and 10012 reads index 11.
  if (id < first || id >= first + static_cast<int32_t>(N)) {
    return nullptr;
  }
  return rows[id - first].make(tools);
}

static_assert(std::size(kGenericRows) == kGenericLast - kGenericFirst + 1);
static_assert(std::size(kModalityRows) == kModalityLast - kModalityFirst + 1);

// The size checks alone would miss two swapped rows or a duplicate paired with a gap, either of
// which would make an identifier build the wrong filter.
constexpr bool InOrder(const FactoryRow* rows, size_t count, int32_t first)
{
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].id != first + static_cast<int32_t>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(InOrder(kGenericRows, std::size(kGenericRows), kGenericFirst));
static_assert(InOrder(kModalityRows, std::size(kModalityRows), kModalityFirst));

} // namespace

namespace velor::processing {

std::unique_ptr<Algorithm> CreateFilterById(int32_t id, BufferTools* tools)
{
  // The two ranges do not overlap; an identifier between them, such as 15000, falls through to
  // null.
  if (id >= kGenericFirst && id <= kGenericLast) {
    return CreateGenericFilter(id, tools);
  }
  if (id >= kModalityFirst && id <= kModalityLast) {
    return CreateModalityFilter(id, tools);
  }
  return nullptr;
}

std::unique_ptr<Algorithm> CreateGenericFilter(int32_t id, BufferTools* tools)
{
  return Create(kGenericRows, kGenericFirst, id, tools);
}

std::unique_ptr<Algorithm> CreateModalityFilter(int32_t id, BufferTools* tools)
{
  return Create(kModalityRows, kModalityFirst, id, tools);
}

} // namespace velor::processing
