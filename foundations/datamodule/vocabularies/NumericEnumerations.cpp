#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace velor::datamodule {

int32_t NumericVocabulary::Parse(int32_t number) const
{
  for (const CodedRow& row : rows)
    if (row.value == number && number != unknown)
      return number;
  return unknown;
}

std::string NumericVocabulary::CodeText(int32_t value, int32_t raw) const
{
  bool known = false;
  for (const CodedRow& row : rows)
    known = known || (row.value == value && value != unknown);
  const bool printsRaw = value == unknown || (!known && outsidePrintsRaw);
  const int32_t n = printsRaw ? raw : value;
  // A negative number prints in hexadecimal as its 32-bit two's complement.
  return hexadecimal ? FormatIntWidth(n, 4, true, false) : FormatInt(n, false, false);
}

std::string NumericVocabulary::Name(int32_t value) const
{
  for (const CodedRow& row : rows)
    if (row.value == value)
      return row.name;
  for (const CodedRow& row : rows)
    if (row.value == unknown)
      return row.name;
  return std::string();
}

} // namespace velor::datamodule

namespace VemraDental::DataModule {

#define VELOR_NUMERIC_ROW(name, value, text) {value, "", text},

namespace PixelRepresentation {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_PIXEL_REPRESENTATION_ROWS(VELOR_NUMERIC_ROW)};
} // namespace
constinit const velor::datamodule::NumericVocabulary Vocabulary{Rows, Unknown, true, false};
} // namespace PixelRepresentation

// Shares the pixel representation's parse (0 and 1) but writes decimal.
namespace PlanarConfiguration {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_PLANAR_CONFIGURATION_ROWS(VELOR_NUMERIC_ROW)};
} // namespace
constinit const velor::datamodule::NumericVocabulary Vocabulary{Rows, Unknown, false, false};
} // namespace PlanarConfiguration

// Written as a pixel representation is.
namespace PregnancyStatus {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_PREGNANCY_STATUS_ROWS(VELOR_NUMERIC_ROW)};
} // namespace
constinit const velor::datamodule::NumericVocabulary Vocabulary{Rows, Unknown, true, false};
} // namespace PregnancyStatus

// Only -1 and 1 print themselves; anything else prints the number as read.
namespace PixelIntensityRelationshipSign {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_INTENSITY_RELATIONSHIP_SIGN_ROWS(VELOR_NUMERIC_ROW)};
} // namespace
constinit const velor::datamodule::NumericVocabulary Vocabulary{Rows, Unknown, false, true};
} // namespace PixelIntensityRelationshipSign

#undef VELOR_NUMERIC_ROW

} // namespace VemraDental::DataModule
