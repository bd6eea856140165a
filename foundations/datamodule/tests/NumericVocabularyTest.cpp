/*
 * Checks how coded numbers are read into enumerations and written back as text. The raw number is
 * kept beside the enumeration value, so an unlisted number is written back unchanged even though
 * its value is Unknown. Each vocabulary has its own text form, either hexadecimal padded to four
 * digits or plain decimal.
 */
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VemraDental::DataModule;

namespace {

struct NumberCase
{
  const char* label;
  // Holds one instance of ReadNumber, so that vocabularies of different types fit in one table.
  std::function<void(int32_t, int32_t&, std::string&, std::string&)> read;
  int32_t number;
  int32_t value;
  const char* written;
  const char* description;
};

// Reads a number through one vocabulary and hands the results back as plain types. The value stays
// non-null even for a number the vocabulary does not list, so IsNull does not reveal unknown
// codes.
template <typename E>
void ReadNumber(int32_t number, int32_t& value, std::string& written, std::string& description)
{
  CodedNumberDataType<E> read(number);
  EXPECT_FALSE(read.IsNull());
  EXPECT_EQ(read.GetRawNumber(), number);
  value = read.GetValue();
  written = read.ToString();
  description = read.ToDescription();
}

TEST(NumericVocabulary, NumbersReadAndWritten)
{
  // Representation and pregnancy numbers are written in hexadecimal with at least four digits: 26
  // gives 001a, and -2 gives all eight digits, fffffffe. The sign vocabulary uses 0 for Unknown,
  // because -1 is one of its real values; the others use -1.
  const NumberCase cases[] = {
      {"representation", ReadNumber<PixelRepresentation::Enum>, 1, 1, "0001",
       "'0001' (2's Complement)"},
      {"representation", ReadNumber<PixelRepresentation::Enum>, 0, 0, "0000",
       "'0000' (Unsigned Integer)"},
      {"representation", ReadNumber<PixelRepresentation::Enum>, 5, -1, "0005", "'0005' (Unknown)"},
      {"representation", ReadNumber<PixelRepresentation::Enum>, 26, -1, "001a", "'001a' (Unknown)"},
      {"representation", ReadNumber<PixelRepresentation::Enum>, -2, -1, "fffffffe",
       "'fffffffe' (Unknown)"},
      {"planar", ReadNumber<PlanarConfiguration::Enum>, 1, 1, "1",
       "'1' (Color by Plane (non-interlaced))"},
      {"planar", ReadNumber<PlanarConfiguration::Enum>, 7, -1, "7", "'7' (Unknown)"},
      {"pregnancy", ReadNumber<PregnancyStatus::Enum>, 4, 4, "0004", "'0004' (Not Known)"},
      {"pregnancy", ReadNumber<PregnancyStatus::Enum>, 0, -1, "0000", "'0000' (Unknown)"},
      {"sign", ReadNumber<PixelIntensityRelationshipSign::Enum>, -1, -1, "-1",
       "'-1' (Reverse (higher value <-> less intensity))"},
      {"sign", ReadNumber<PixelIntensityRelationshipSign::Enum>, 1, 1, "1",
       "'1' (Normal (lower value <-> less intensity))"},
      {"sign", ReadNumber<PixelIntensityRelationshipSign::Enum>, 2, 0, "2", "'2' (Unknown)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.number));
    int32_t value = 0;
    std::string written, description;
    c.read(c.number, value, written, description);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(description, c.description);
  }
}

TEST(NumericVocabulary, ClearedValuesWriteTheirDefaults)
{
  CodedNumberDataType<PixelRepresentation::Enum> representation(1);
  representation.SetPresent(true);
  // Clear resets the number but keeps the presence flag.
  representation.Clear();
  EXPECT_TRUE(representation.IsNull());
  EXPECT_TRUE(representation.IsPresent());
  EXPECT_EQ(representation.GetRawNumber(), -1);
  // The raw number is back at -1, whose 32-bit hexadecimal form has eight digits. Four is only the
  // least width.
  EXPECT_EQ(representation.ToString(), "ffffffff");

  CodedNumberDataType<PlanarConfiguration::Enum> planar;
  EXPECT_EQ(planar.ToString(), "-1");
  EXPECT_TRUE(planar.IsNull());

  CodedNumberDataType<PixelIntensityRelationshipSign::Enum> sign(2);
  sign.Clear();
  EXPECT_EQ(sign.GetValue(), PixelIntensityRelationshipSign::Unknown);
  // The value is Unknown, but the text comes from the cleared raw number -1 and looks the same as
  // a stored Reverse. IsNull must be asked before the text is used.
  EXPECT_EQ(sign.ToString(), "-1");

  // Values set by the program are written from the value, not from a raw number.
  CodedNumberDataType<PregnancyStatus::Enum> status;
  status = PregnancyStatus::PossiblyPregnant;
  EXPECT_EQ(status.ToString(), "0002");
  CodedNumberDataType<PregnancyStatus::Enum> copy(status);
  EXPECT_EQ(copy.GetValue(), PregnancyStatus::PossiblyPregnant);
  EXPECT_FALSE(copy.IsNull());
}

} // namespace
