// Vocabularies whose DICOM form is a number (US or SS elements). The value is the number itself;
// an unknown number is kept beside the value and written back.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

// X(enumerator, value, name)
#define VELOR_PIXEL_REPRESENTATION_ROWS(X)                                                         \
  X(Unknown, -1, "Unknown")                                                                        \
  X(UnsignedInteger, 0, "Unsigned Integer")                                                        \
  X(TwosComplement, 1, "2's Complement")

#define VELOR_PLANAR_CONFIGURATION_ROWS(X)                                                         \
  X(Unknown, -1, "Unknown")                                                                        \
  X(ColorByPixel, 0, "Color by Pixel (interlaced)")                                                \
  X(ColorByPlane, 1, "Color by Plane (non-interlaced)")

#define VELOR_PREGNANCY_STATUS_ROWS(X)                                                             \
  X(Unknown, -1, "Unknown")                                                                        \
  X(NotPregnant, 1, "Not Pregnant")                                                                \
  X(PossiblyPregnant, 2, "Possibly Pregnant")                                                      \
  X(DefinitelyPregnant, 3, "Definitely Pregnant")                                                  \
  X(NotKnown, 4, "Not Known")

#define VELOR_PIXEL_INTENSITY_RELATIONSHIP_SIGN_ROWS(X)                                            \
  X(Unknown, 0, "Unknown")                                                                         \
  X(Normal, 1, "Normal (lower value <-> less intensity)")                                          \
  X(Reverse, -1, "Reverse (higher value <-> less intensity)")

#define VELOR_NUMERIC_ENUMERATOR(name, value, text) name = value,

namespace VemraDental::DataModule {

namespace PixelRepresentation {
enum Enum : int32_t
{
  VELOR_PIXEL_REPRESENTATION_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
// 0 and 1 are known, anything else is unknown.
Enum Parse(int32_t number);
// Four lower-case hexadecimal digits at least; the raw number for the unknown value.
std::string CodeText(Enum value, int32_t raw);
std::string Name(Enum value);
} // namespace PixelRepresentation

namespace PlanarConfiguration {
enum Enum : int32_t
{
  VELOR_PLANAR_CONFIGURATION_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
Enum Parse(int32_t number);
// Decimal; the raw number for the unknown value.
std::string CodeText(Enum value, int32_t raw);
std::string Name(Enum value);
} // namespace PlanarConfiguration

namespace PregnancyStatus {
enum Enum : int32_t
{
  VELOR_PREGNANCY_STATUS_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
Enum Parse(int32_t number);
// Written as a pixel representation is.
std::string CodeText(Enum value, int32_t raw);
std::string Name(Enum value);
} // namespace PregnancyStatus

namespace PixelIntensityRelationshipSign {
enum Enum : int32_t
{
  VELOR_PIXEL_INTENSITY_RELATIONSHIP_SIGN_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
// -1 is a valid value here; 0 is the unknown one.
Enum Parse(int32_t number);
std::string CodeText(Enum value, int32_t raw);
std::string Name(Enum value);
} // namespace PixelIntensityRelationshipSign

// The CodedHolder of a numeric vocabulary: its namespace's Parse, CodeText and Name.
#define VELOR_NUMERIC_HOLDER(H, D)                                                                 \
  template <>                                                                                      \
  struct CodedHolder<H::Enum>                                                                      \
  {                                                                                                \
    static constexpr H::Enum Default = H::D;                                                       \
    static constexpr H::Enum Unknown = H::Unknown;                                                 \
    static H::Enum Parse(int32_t number) { return H::Parse(number); }                              \
    static std::string CodeText(H::Enum value, int32_t raw) { return H::CodeText(value, raw); }    \
    static std::string Name(H::Enum value) { return H::Name(value); }                              \
  };
VELOR_NUMERIC_HOLDER(PixelRepresentation, Unknown)
VELOR_NUMERIC_HOLDER(PlanarConfiguration, Unknown)
VELOR_NUMERIC_HOLDER(PregnancyStatus, Unknown)
VELOR_NUMERIC_HOLDER(PixelIntensityRelationshipSign, Unknown)
#undef VELOR_NUMERIC_HOLDER

} // namespace VemraDental::DataModule
