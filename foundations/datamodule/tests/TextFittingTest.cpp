// Values from outside made fit for their DICOM element: delimiters inside one value or one name
// component, values longer than their VR allows (counted in the bytes the file holds), dates of
// days that do not exist.
#include <gtest/gtest.h>

#include "foundations/datamodule/text/TextFitting.h"

namespace VemraDental::DataModule {
namespace {

namespace Charset = velor::core::Charset;

const MultiCharSetDataType kFitDefault(CharSet::Default);
const MultiCharSetDataType kFitLatin1(CharSet::IsoIr100);
const MultiCharSetDataType kFitUtf8(CharSet::IsoIr192);
const MultiCharSetDataType kFitJapanese(CharSet::Iso2022Ir87);

std::string RepeatText(const std::string& piece, size_t count)
{
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += piece;
  return text;
}

struct FitTextCase
{
  const char* name;
  std::string given;
  const MultiCharSetDataType* sets;
  TextLimit limit;
  std::string expected;
};

TEST(TextFitting, TextsLoseDelimitersAndAreCutWithinTheirBytes)
{
  const FitTextCase cases[] = {
      {"fits", "Dupont", &kFitLatin1, {64, false}, "Dupont"},
      {"backslash", "A\\B", &kFitLatin1, {64, false}, "A B"},
      {"control", "A\nB\x01", &kFitLatin1, {64, false}, "A B "},
      {"long text keeps lines and backslashes",
       "a\\b\r\nc\td\x01",
       &kFitLatin1,
       {10240, true},
       "a\\b\r\nc\td "},
      {"LO cut at 64", std::string(100, 'x'), &kFitLatin1, {64, false}, std::string(64, 'x')},
      {"SH cut at 16", std::string(30, 'y'), &kFitDefault, {16, false}, std::string(16, 'y')},
      // Latin-1 holds one byte per letter, UTF-8 two: the cut keeps whole characters.
      {"Latin-1 letters",
       RepeatText("\xC3\xA9", 70),
       &kFitLatin1,
       {64, false},
       RepeatText("\xC3\xA9", 64)},
      {"UTF-8 letters",
       RepeatText("\xC3\xA9", 70),
       &kFitUtf8,
       {64, false},
       RepeatText("\xC3\xA9", 32)},
      {"odd room for two-byte letters",
       "a" + RepeatText("\xD0\x96", 40),
       &kFitUtf8,
       {64, false},
       "a" + RepeatText("\xD0\x96", 31)},
      {"three-byte letters",
       RepeatText("\xE5\xB1\xB1", 30),
       &kFitUtf8,
       {64, false},
       RepeatText("\xE5\xB1\xB1", 21)},
      // JIS X 0208: two bytes a letter and the escapes in and out (3 + 3 bytes).
      {"ISO 2022 escapes count",
       RepeatText("\xE5\xB1\xB1", 40),
       &kFitJapanese,
       {64, false},
       RepeatText("\xE5\xB1\xB1", 29)},
      {"no limit", std::string(20000, 'z'), &kFitUtf8, {0, true}, std::string(20000, 'z')},
  };
  for (const FitTextCase& c : cases) {
    WStringDataType value(c.given);
    value.SetPresent(true);
    EXPECT_EQ(FitText(value, *c.sets, c.limit), c.expected != c.given) << c.name;
    EXPECT_EQ(value.GetText(Charset::Utf8), c.expected) << c.name;
    EXPECT_LE(value.GetEncodedValue(*c.sets).size(),
              c.limit.maxBytes == 0 ? SIZE_MAX : c.limit.maxBytes)
        << c.name;
    EXPECT_TRUE(value.IsPresent()) << c.name;
  }
  WStringDataType null;
  EXPECT_FALSE(FitText(null, kFitUtf8, {16, false}));
  EXPECT_TRUE(null.IsNull());
}

struct FitNameCase
{
  const char* name;
  std::vector<std::string> components; // family, given, middle, prefix, suffix
  const MultiCharSetDataType* sets;
  std::string expected; // the written value
};

TEST(TextFitting, NameComponentsKeepTheirPlacesAndEachGroupFitsIn64Bytes)
{
  const FitNameCase cases[] = {
      {"plain", {"Dupont", "Zo\xC3\xAB"}, &kFitUtf8, "Dupont^Zo\xC3\xAB"},
      {"caret in the family name", {"Dupont^Jr", "Zoe"}, &kFitLatin1, "Dupont Jr^Zoe"},
      {"equals starts no group", {"A=B", "C"}, &kFitLatin1, "A B^C"},
      {"backslash makes no second name", {"A\\B", "", "C"}, &kFitLatin1, "A B^^C"},
      {"over-long family name", {std::string(100, 'F'), "G"}, &kFitLatin1, std::string(64, 'F')},
      {"cut inside the given name",
       {std::string(60, 'F'), "Given"},
       &kFitLatin1,
       std::string(60, 'F') + "^Giv"},
      {"cut right after a separator leaves none",
       {std::string(63, 'F'), "Given"},
       &kFitLatin1,
       std::string(63, 'F')},
      {"Cyrillic in UTF-8",
       {RepeatText("\xD0\x94", 40), "B"},
       &kFitUtf8,
       RepeatText("\xD0\x94", 32)},
  };
  for (const FitNameCase& c : cases) {
    PersonNameDataType name;
    for (size_t i = 0; i < c.components.size(); ++i)
      if (!c.components[i].empty())
        name.AlphabeticComponent(static_cast<PersonNameComponent::Enum>(i))
            .SetText(c.components[i]);
    FitPersonName(name, *c.sets);
    const std::string written = name.GetEncodedValue(*c.sets);
    std::string expected = c.expected;
    if (c.sets == &kFitLatin1) {
      // The expected text is given in UTF-8.
      WStringDataType text(expected);
      expected = text.GetEncodedValue(kFitLatin1);
    }
    EXPECT_EQ(written, expected) << c.name;
    EXPECT_LE(written.size(), 64u) << c.name;
  }
}

TEST(TextFitting, AllThreeGroupsAreFitted)
{
  PersonNameDataType name;
  name.Alphabetic()[PersonNameComponent::FamilyName].SetText("Yamada^X");
  name.Ideographic()[PersonNameComponent::FamilyName].SetText(RepeatText("\xE5\xB1\xB1", 40));
  name.Phonetic()[PersonNameComponent::GivenName].SetText("a=b");
  EXPECT_TRUE(FitPersonName(name, kFitUtf8));
  EXPECT_EQ(name.GetEncodedValue(kFitUtf8), "Yamada X=" + RepeatText("\xE5\xB1\xB1", 21) + "=^a b");
  EXPECT_FALSE(FitPersonName(name, kFitUtf8));
}

TEST(TextFitting, OnlyDaysThatExistAreCalendarDates)
{
  struct Case
  {
    int year, month, day;
    bool real;
  };
  const Case cases[] = {{2024, 2, 29, true},  {2023, 2, 29, false}, {2024, 2, 30, false},
                        {1900, 2, 29, false}, {2000, 2, 29, true},  {2024, 4, 31, false},
                        {2024, 12, 31, true}, {2024, 1, 0, false},  {2024, 13, 1, false},
                        {9999, 12, 31, true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsCalendarDate(date_time(c.year, c.month, c.day, 0, 0, 0)), c.real)
        << c.year << "-" << c.month << "-" << c.day;
}

} // namespace
} // namespace VemraDental::DataModule
