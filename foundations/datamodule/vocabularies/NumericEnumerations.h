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

namespace velor::datamodule {

// A numeric vocabulary: the value is the number itself when the table knows it.
struct NumericVocabulary
{
  // In table order, the unknown value's row included; codes unused.
  std::span<const CodedRow> rows;
  int32_t unknown;
  // Four lower-case hexadecimal digits at least, or decimal.
  bool hexadecimal;
  // Whether a value outside the table prints the raw number instead of itself.
  bool outsidePrintsRaw;

  int32_t Parse(int32_t number) const;
  // The unknown value prints the number as read.
  std::string CodeText(int32_t value, int32_t raw) const;
  // Values outside the table take the unknown value's name.
  std::string Name(int32_t value) const;
};

template <typename E, const NumericVocabulary& V, E D>
struct NumericVocabularyHolder
{
  static constexpr E Default = D;
  static constexpr E Unknown = D;
  static E Parse(int32_t number) { return static_cast<E>(V.Parse(number)); }
  static std::string CodeText(E value, int32_t raw)
  {
    return V.CodeText(static_cast<int32_t>(value), raw);
  }
  static std::string Name(E value) { return V.Name(static_cast<int32_t>(value)); }
};

} // namespace velor::datamodule

namespace VemraDental::DataModule {

namespace PixelRepresentation {
enum Enum : int32_t
{
  VELOR_PIXEL_REPRESENTATION_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
extern const velor::datamodule::NumericVocabulary Vocabulary;
} // namespace PixelRepresentation

namespace PlanarConfiguration {
enum Enum : int32_t
{
  VELOR_PLANAR_CONFIGURATION_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
extern const velor::datamodule::NumericVocabulary Vocabulary;
} // namespace PlanarConfiguration

namespace PregnancyStatus {
enum Enum : int32_t
{
  VELOR_PREGNANCY_STATUS_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
extern const velor::datamodule::NumericVocabulary Vocabulary;
} // namespace PregnancyStatus

// -1 is a valid value here; 0 is the unknown one.
namespace PixelIntensityRelationshipSign {
enum Enum : int32_t
{
  VELOR_PIXEL_INTENSITY_RELATIONSHIP_SIGN_ROWS(VELOR_NUMERIC_ENUMERATOR)
};
extern const velor::datamodule::NumericVocabulary Vocabulary;
} // namespace PixelIntensityRelationshipSign

// The default of each is its unknown value.
template <>
struct CodedHolder<PixelRepresentation::Enum>
    : velor::datamodule::NumericVocabularyHolder<
          PixelRepresentation::Enum, PixelRepresentation::Vocabulary, PixelRepresentation::Unknown>
{
};
template <>
struct CodedHolder<PlanarConfiguration::Enum>
    : velor::datamodule::NumericVocabularyHolder<
          PlanarConfiguration::Enum, PlanarConfiguration::Vocabulary, PlanarConfiguration::Unknown>
{
};
template <>
struct CodedHolder<PregnancyStatus::Enum>
    : velor::datamodule::NumericVocabularyHolder<PregnancyStatus::Enum, PregnancyStatus::Vocabulary,
                                                 PregnancyStatus::Unknown>
{
};
template <>
struct CodedHolder<PixelIntensityRelationshipSign::Enum>
    : velor::datamodule::NumericVocabularyHolder<PixelIntensityRelationshipSign::Enum,
                                                 PixelIntensityRelationshipSign::Vocabulary,
                                                 PixelIntensityRelationshipSign::Unknown>
{
};

} // namespace VemraDental::DataModule
