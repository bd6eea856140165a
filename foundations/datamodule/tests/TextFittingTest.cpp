// Values from outside made fit for their DICOM element: delimiters inside one value or one name
// component, values longer than their VR allows (in characters or bytes, as the VR counts), dates
// of days that do not exist.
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

// The limit of one value of the VR as the wire's table of VRs gives it.
TextLimit LimitOf(velor::dicom::Vr vr, bool multiLine = false)
{
  const velor::dicom::VrTraits& traits = velor::dicom::Traits(vr);
  return {traits.maxLength, multiLine, traits.lengthUnit};
}

// What the limit counts of the written value: characters (an escape sequence none) or bytes.
size_t LengthOf(const WStringDataType& value, const MultiCharSetDataType& sets, TextLimit limit)
{
  return limit.unit == velor::dicom::VrLengthUnit::Characters
             ? CharacterCount(value.GetText(Charset::Utf8))
             : value.GetEncodedValue(sets).size();
}

TEST(TextFitting, TextsLoseDelimitersAndAreCutWithinTheirLength)
{
  using velor::dicom::Vr;
  const std::string mountain = "\xE5\xB1\xB1"; // three bytes in UTF-8, two in JIS X 0208
  const FitTextCase cases[] = {
      {"fits", "Dupont", &kFitLatin1, LimitOf(Vr::LO), "Dupont"},
      {"backslash", "A\\B", &kFitLatin1, LimitOf(Vr::LO), "A B"},
      {"control", "A\nB\x01\t", &kFitLatin1, LimitOf(Vr::LO), "A B  "},
      // Line feed, form feed and carriage return stay; tab, ESC and the other controls do not.
      {"long text keeps lines and backslashes", "a\\b\r\nc\td\x01\fe\x1B", &kFitLatin1,
       LimitOf(Vr::LT, true), "a\\b\r\nc d \fe "},
      {"short text keeps form feeds", "p1\fp2\tx", &kFitUtf8, LimitOf(Vr::ST, true), "p1\fp2 x"},
      // The C1 controls (U+0080 to U+009F) are controls too, in short and long texts; U+00A0,
      // right after them, is a letter.
      {"C1 controls",
       "a\xC2\x85"
       "b\xC2\x9B"
       "c\xC2\x80\xC2\x9F",
       &kFitUtf8, LimitOf(Vr::LO), "a b c  "},
      {"C1 controls in a long text",
       "Rue 1\xC2\x85"
       "2",
       &kFitUtf8, LimitOf(Vr::ST, true), "Rue 1 2"},
      {"no-break space stays",
       "a\xC2\xA0"
       "b",
       &kFitUtf8, LimitOf(Vr::LO),
       "a\xC2\xA0"
       "b"},
      // Bytes that are no well-formed UTF-8 are left out, whatever road the text took.
      {"five-byte form",
       "bad\xF8\x88\x80\x80\x80"
       "five",
       &kFitUtf8, LimitOf(Vr::LO), "badfive"},
      {"surrogate, overlong, past U+10FFFF",
       "a\xED\xA0\x80"
       "b\xC0\xAF"
       "c\xF4\x90\x80\x80"
       "d",
       &kFitUtf8, LimitOf(Vr::ST, true), "abcd"},
      {"ill-formed bytes are not counted", RepeatText("\xD0\x96\x80", 64), &kFitUtf8,
       LimitOf(Vr::LO), RepeatText("\xD0\x96", 64)},
      {"LO cut at 64", std::string(100, 'x'), &kFitLatin1, LimitOf(Vr::LO), std::string(64, 'x')},
      {"SH cut at 16", std::string(30, 'y'), &kFitDefault, LimitOf(Vr::SH), std::string(16, 'y')},
      // SH, LO, ST and LT count characters, whatever bytes each takes in the file.
      {"Latin-1 letters", RepeatText("\xC3\xA9", 70), &kFitLatin1, LimitOf(Vr::LO),
       RepeatText("\xC3\xA9", 64)},
      {"UTF-8 letters", RepeatText("\xC3\xA9", 70), &kFitUtf8, LimitOf(Vr::LO),
       RepeatText("\xC3\xA9", 64)},
      {"three-byte letters at the LO length", RepeatText(mountain, 64), &kFitUtf8, LimitOf(Vr::LO),
       RepeatText(mountain, 64)},
      {"three-byte letters one past the LO length", RepeatText(mountain, 65), &kFitUtf8,
       LimitOf(Vr::LO), RepeatText(mountain, 64)},
      {"SH of four-byte letters", RepeatText("\xF0\x9F\x98\x80", 17), &kFitUtf8, LimitOf(Vr::SH),
       RepeatText("\xF0\x9F\x98\x80", 16)},
      {"ST at its length", RepeatText("\xD0\x96", 1024), &kFitUtf8, LimitOf(Vr::ST, true),
       RepeatText("\xD0\x96", 1024)},
      {"ST one past", RepeatText("\xD0\x96", 1025), &kFitUtf8, LimitOf(Vr::ST, true),
       RepeatText("\xD0\x96", 1024)},
      // JIS X 0208: the escapes in and out are no characters.
      {"ISO 2022 escapes are not counted", RepeatText(mountain, 64), &kFitJapanese, LimitOf(Vr::LO),
       RepeatText(mountain, 64)},
      {"ISO 2022 one past", "a" + RepeatText(mountain, 64), &kFitJapanese, LimitOf(Vr::LO),
       "a" + RepeatText(mountain, 63)},
      // AE and CS count bytes.
      {"CS counts bytes", RepeatText("\xC3\xA9", 10), &kFitUtf8, LimitOf(Vr::CS),
       RepeatText("\xC3\xA9", 8)},
      {"no limit", std::string(20000, 'z'), &kFitUtf8, LimitOf(Vr::UT, true),
       std::string(20000, 'z')},
  };
  for (const FitTextCase& c : cases) {
    WStringDataType value(c.given);
    value.SetPresent(true);
    EXPECT_EQ(FitText(value, *c.sets, c.limit), c.expected != c.given) << c.name;
    EXPECT_EQ(value.GetText(Charset::Utf8), c.expected) << c.name;
    EXPECT_LE(LengthOf(value, *c.sets, c.limit),
              c.limit.maxLength == 0 ? SIZE_MAX : c.limit.maxLength)
        << c.name;
    EXPECT_TRUE(value.IsPresent()) << c.name;
  }
  WStringDataType null;
  EXPECT_FALSE(FitText(null, kFitUtf8, LimitOf(velor::dicom::Vr::SH)));
  EXPECT_TRUE(null.IsNull());
}

struct FitNameCase
{
  const char* name;
  std::vector<std::string> components; // family, given, middle, prefix, suffix
  const MultiCharSetDataType* sets;
  std::string expected; // the written value
};

TEST(TextFitting, NameComponentsKeepTheirPlacesAndEachGroupFitsIn64Characters)
{
  const FitNameCase cases[] = {
      {"plain", {"Dupont", "Zo\xC3\xAB"}, &kFitUtf8, "Dupont^Zo\xC3\xAB"},
      {"caret in the family name", {"Dupont^Jr", "Zoe"}, &kFitLatin1, "Dupont Jr^Zoe"},
      {"equals starts no group", {"A=B", "C"}, &kFitLatin1, "A B^C"},
      {"backslash makes no second name", {"A\\B", "", "C"}, &kFitLatin1, "A B^^C"},
      {"over-long family name", {std::string(100, 'F'), "G"}, &kFitLatin1, std::string(64, 'F')},
      {"C1 controls in components",
       {"Du\xC2\x85pont", "Zo\xC2\x9B"
                          "e"},
       &kFitUtf8,
       "Du pont^Zo e"},
      {"ill-formed bytes in components",
       {"M\xC3\xBC\xF8\x88\x80\x80\x80ller", "\xED\xA0\x80",
        "\x80"
        "Jo"},
       &kFitUtf8,
       "M\xC3\xBCller^^Jo"},
      {"cut inside the given name",
       {std::string(60, 'F'), "Given"},
       &kFitLatin1,
       std::string(60, 'F') + "^Giv"},
      {"cut right after a separator leaves none",
       {std::string(63, 'F'), "Given"},
       &kFitLatin1,
       std::string(63, 'F')},
      // 64 characters a group, the "^" between components counted, whatever bytes they take.
      {"Cyrillic in UTF-8 fits",
       {RepeatText("\xD0\x94", 40), "B"},
       &kFitUtf8,
       RepeatText("\xD0\x94", 40) + "^B"},
      {"three-byte letters at 64",
       {RepeatText("\xE5\xB1\xB1", 61), "\xE5\xA4\xAA\xE9\x83\x8E"},
       &kFitUtf8,
       RepeatText("\xE5\xB1\xB1", 61) + "^\xE5\xA4\xAA\xE9\x83\x8E"},
      {"three-byte letters one past 64",
       {RepeatText("\xE5\xB1\xB1", 62), "\xE5\xA4\xAA\xE9\x83\x8E"},
       &kFitUtf8,
       RepeatText("\xE5\xB1\xB1", 62) + "^\xE5\xA4\xAA"},
      {"ISO 2022 escapes are not counted",
       {RepeatText("\xE5\xB1\xB1", 61), "\xE5\xA4\xAA\xE9\x83\x8E"},
       &kFitJapanese,
       RepeatText("\xE5\xB1\xB1", 61) + "^\xE5\xA4\xAA\xE9\x83\x8E"},
      {"ISO 2022 one past 64",
       {RepeatText("\xE5\xB1\xB1", 62), "\xE5\xA4\xAA\xE9\x83\x8E"},
       &kFitJapanese,
       RepeatText("\xE5\xB1\xB1", 62) + "^\xE5\xA4\xAA"},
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
    if (c.sets == &kFitJapanese)
      EXPECT_EQ(name.ToText("^", "=", Charset::Utf8), expected) << c.name;
    else
      EXPECT_EQ(written, expected) << c.name;
    EXPECT_LE(CharacterCount(name.ToText("^", "=", Charset::Utf8)), 64u) << c.name;
  }
}

TEST(TextFitting, AllThreeGroupsAreFitted)
{
  PersonNameDataType name;
  name.Alphabetic()[PersonNameComponent::FamilyName].SetText("Yamada^X");
  name.Ideographic()[PersonNameComponent::FamilyName].SetText(RepeatText("\xE5\xB1\xB1", 70));
  name.Phonetic()[PersonNameComponent::GivenName].SetText("a=b");
  EXPECT_TRUE(FitPersonName(name, kFitUtf8));
  EXPECT_EQ(name.GetEncodedValue(kFitUtf8), "Yamada X=" + RepeatText("\xE5\xB1\xB1", 64) + "=^a b");
  EXPECT_FALSE(FitPersonName(name, kFitUtf8));
}

// A value read in another character set whose bytes do not convert from it is left as it is,
// text and name component alike: its raw bytes are never taken for UTF-8 (which would keep "Li"
// and " Wei" around the bytes left out and write that as the value).
TEST(TextFitting, ValuesWhoseBytesDoNotConvertAreLeftAsTheyAre)
{
  const MultiCharSetDataType kFitGb18030(CharSet::Gb18030);
  struct Case
  {
    const char* name;
    velor::core::TextEncoding encoding;
    std::string bytes;
  };
  const Case cases[] = {
      {"GB18030 lead byte before a blank", Charset::Gb18030, "Li\x81 Wei"},
      {"GB18030 lead byte at the end", Charset::Gb18030, "Li Wei\x81"},
      {"EUC-KR lead byte before a letter", Charset::EucKr, "Kim\xB0Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WStringDataType text;
    text.SetTextInEncoding(c.bytes, c.encoding);
    text.SetPresent(true);
    std::string utf8;
    ASSERT_FALSE(text.TryGetText(utf8, Charset::Utf8)) << "the bytes convert: " << utf8;
    EXPECT_FALSE(FitText(text, kFitGb18030, LimitOf(velor::dicom::Vr::LO)));
    ASSERT_EQ(text.GetSegments().size(), 1u);
    EXPECT_EQ(text.GetSegments().front().Text(), c.bytes);
    EXPECT_EQ(text.GetSegments().front().Charset(), c.encoding);

    PersonNameDataType name;
    name.AlphabeticComponent(PersonNameComponent::FamilyName)
        .SetTextInEncoding(c.bytes, c.encoding);
    name.AlphabeticComponent(PersonNameComponent::GivenName).SetText("A^B");
    EXPECT_FALSE(FitPersonName(name, kFitGb18030));
    const EncodedStringList& family =
        name.AlphabeticComponent(PersonNameComponent::FamilyName).GetSegments();
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family.front().Text(), c.bytes);
  }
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
