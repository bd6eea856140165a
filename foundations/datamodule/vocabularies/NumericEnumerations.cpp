#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

#include "foundations/core/StringUtils.h"

namespace VemraDental::DataModule {

namespace {

#define VELOR_NUMERIC_ROW(name, value, text) {value, "", text},

std::string HexCode(int32_t n)
{
  return FormatIntWidth(n, 4, true, false);
}

std::string DecimalCode(int32_t n)
{
  return FormatInt(n, false, false);
}

// The unknown value prints the number as read.
int32_t NumberOf(int32_t value, int32_t unknown, int32_t raw)
{
  return value == unknown ? raw : value;
}

// Values outside a table take the unknown value's name.
velor::datamodule::CodedVocabulary NameTable(std::span<const velor::datamodule::CodedRow> rows,
                                             int32_t unknown)
{
  return {rows, unknown, false, {}, velor::datamodule::OutsideCode::Raw, "", "Unknown", false};
}

} // namespace

namespace PixelRepresentation {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_PIXEL_REPRESENTATION_ROWS(VELOR_NUMERIC_ROW)};
const velor::datamodule::CodedVocabulary Names = NameTable(Rows, Unknown);
} // namespace

Enum Parse(int32_t number)
{
  return number == 0 || number == 1 ? static_cast<Enum>(number) : Unknown;
}

std::string CodeText(Enum value, int32_t raw)
{
  return HexCode(NumberOf(value, Unknown, raw));
}

std::string Name(Enum value)
{
  return Names.Name(value);
}
} // namespace PixelRepresentation

namespace PlanarConfiguration {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_PLANAR_CONFIGURATION_ROWS(VELOR_NUMERIC_ROW)};
const velor::datamodule::CodedVocabulary Names = NameTable(Rows, Unknown);
} // namespace

// Shares the pixel representation's parse.
Enum Parse(int32_t number)
{
  return static_cast<Enum>(PixelRepresentation::Parse(number));
}

std::string CodeText(Enum value, int32_t raw)
{
  return DecimalCode(NumberOf(value, Unknown, raw));
}

std::string Name(Enum value)
{
  return Names.Name(value);
}
} // namespace PlanarConfiguration

namespace PregnancyStatus {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_PREGNANCY_STATUS_ROWS(VELOR_NUMERIC_ROW)};
const velor::datamodule::CodedVocabulary Names = NameTable(Rows, Unknown);
} // namespace

Enum Parse(int32_t number)
{
  return number >= NotPregnant && number <= NotKnown ? static_cast<Enum>(number) : Unknown;
}

std::string CodeText(Enum value, int32_t raw)
{
  return HexCode(NumberOf(value, Unknown, raw));
}

std::string Name(Enum value)
{
  return Names.Name(value);
}
} // namespace PregnancyStatus

namespace PixelIntensityRelationshipSign {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_INTENSITY_RELATIONSHIP_SIGN_ROWS(VELOR_NUMERIC_ROW)};
const velor::datamodule::CodedVocabulary Names = NameTable(Rows, Unknown);
} // namespace

Enum Parse(int32_t number)
{
  return number == Normal || number == Reverse ? static_cast<Enum>(number) : Unknown;
}

std::string CodeText(Enum value, int32_t raw)
{
  return DecimalCode(value == Normal || value == Reverse ? static_cast<int32_t>(value) : raw);
}

std::string Name(Enum value)
{
  return Names.Name(value);
}
} // namespace PixelIntensityRelationshipSign

#undef VELOR_NUMERIC_ROW

} // namespace VemraDental::DataModule
