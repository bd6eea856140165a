// Person names: groups and components read from and written to DICOM bytes.
#include <gtest/gtest.h>

#include "foundations/datamodule/text/PersonNameDataType.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
MultiCharSetDataType List(const std::string& text)
{
  MultiCharSetDataType list;
  list.FromString(text);
  return list;
}

PersonNameDataType Name(const std::string& charsets, const std::string& bytes)
{
  PersonNameDataType name;
  name.SetEncodedValue(List(charsets), bytes);
  return name;
}

std::string Text(const PersonNameDataType::Group& group)
{
  return group.ToText("^", Charset::Utf8);
}

TEST(PersonName, GroupFormsAreReadAndWrittenBack)
{
  struct Case
  {
    const char* bytes;
    const char* alphabetic;
    const char* ideographic;
    const char* phonetic;
    const char* written;
  };
  const Case cases[] = {
      {"Family^Given ", "Family^Given", "", "", "Family^Given"},
      {"A^B==P^Q", "A^B", "", "P^Q", "A^B==P^Q"},
      {"A=B=C=D", "A", "", "", "A"},
      {"A=A=A", "A", "A", "A", "A"},
      {"=I", "", "I", "", "=I"},
      {"^^Middle", "^^Middle", "", "", "^^Middle"},
      {"Family^^^^", "Family", "", "", "Family"},
      // A group has five components; the ninth and later would name no component at all.
      {"A^B^C^D^E^F^G^H^I", "A^B^C^D^E", "", "", "A^B^C^D^E"},
      {"A==P^Q^R^S^T^^^^U", "A", "", "P^Q^R^S^T", "A==P^Q^R^S^T"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const PersonNameDataType name = Name("", c.bytes);
    EXPECT_EQ(Text(name.Alphabetic()), c.alphabetic) << c.bytes;
    EXPECT_EQ(Text(name.Ideographic()), c.ideographic) << c.bytes;
    EXPECT_EQ(Text(name.Phonetic()), c.phonetic) << c.bytes;
    EXPECT_EQ(name.GetEncodedValue(List("")), c.written) << c.bytes;
  }
  EXPECT_EQ(Name("", "^^Middle").Alphabetic().GetCount(), 1u);
  EXPECT_EQ(Name("", "A^B==P").ToText("^", "=", Charset::Utf8), "A^B==P");
}

TEST(PersonName, KoreanAndJapaneseDelimitersNeedNoEscape)
{
  // The Korean example: the delimiters follow Hangul bytes in G1 without a return to ASCII.
  const PersonNameDataType korean =
      Name("\\ISO 2022 IR 149", "Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7=\x1b$)C"
                                "\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf");
  EXPECT_EQ(korean.Ideographic().GetCount(), 2u);
  EXPECT_EQ(Text(korean.Ideographic()), "\xe6\xb4\xaa^\xe5\x90\x89\xe6\xb4\x9e");
  EXPECT_EQ(Text(korean.Phonetic()), "\xed\x99\x8d^\xea\xb8\xb8\xeb\x8f\x99");

  // An ASCII ideographic group splits into its components too.
  const PersonNameDataType ascii = Name("\\ISO 2022 IR 87", "A=Yamada^Tarou");
  EXPECT_EQ(ascii.Ideographic().GetCount(), 2u);

  // A "^" byte inside a kanji (ま is 24 5E) is not a delimiter.
  const PersonNameDataType kana = Name("\\ISO 2022 IR 87", "=\x1b$B$^\x1b(B^x");
  EXPECT_EQ(kana.Ideographic().GetCount(), 2u);
  EXPECT_EQ(Text(kana.Ideographic()), "\xe3\x81\xbe^x");
  // Nor is the trail byte of a GB18030 character.
  const PersonNameDataType chinese = Name("GB18030", "\x81^^Given");
  EXPECT_EQ(chinese.GetAlphabeticComponent(PersonNameComponent::FamilyName).GetText(Charset::Utf8),
            "\xe4\xb9\x9b");
  EXPECT_EQ(chinese.GetAlphabeticComponent(PersonNameComponent::GivenName).GetText(Charset::Utf8),
            "Given");
}

TEST(PersonName, AlphabeticGroupUsesTheSingleByteSetUnlessItCannotHoldTheName)
{
  PersonNameDataType name;
  name.AlphabeticComponent(PersonNameComponent::FamilyName)
      .SetText("\xef\xbe\x94\xef\xbe\x8f\xef\xbe\x80\xef\xbe\x9e");
  name.Ideographic()[PersonNameComponent::FamilyName].SetText("\xe5\xb1\xb1\xe7\x94\xb0");
  EXPECT_EQ(name.GetEncodedValue(List("ISO 2022 IR 13\\ISO 2022 IR 87")),
            "\xd4\xcf\xc0\xde=\x1b$B;3ED\x1b(J");

  // A Cyrillic alphabetic group keeps its escape rather than turning into question marks.
  PersonNameDataType cyrillic;
  cyrillic.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("\xd0\x98\xd0\xb2");
  DataError error;
  const MultiCharSetDataType list = List("ISO 2022 IR 6\\ISO 2022 IR 144");
  const std::string written = cyrillic.GetEncodedValue(list, &error);
  EXPECT_EQ(written, "\x1b-L\xb8\xd2");
  EXPECT_EQ(error.GetSeverity(), 0);
  EXPECT_EQ(Text(Name("ISO 2022 IR 6\\ISO 2022 IR 144", written).Alphabetic()), "\xd0\x98\xd0\xb2");

  // No list: UTF-8 for a name beyond the default repertoire, and the list is declared.
  MultiCharSetDataType none;
  EXPECT_EQ(cyrillic.GetEncodedValue(none), "\xd0\x98\xd0\xb2");
  EXPECT_TRUE(DeclareCharacterSetFor(none, cyrillic));
  EXPECT_EQ(none.ToString("\\"), "ISO_IR 192");
}

TEST(PersonName, ComponentAccessCopyAndClear)
{
  PersonNameDataType name;
  const WStringDataType& absent = name.GetAlphabeticComponent(PersonNameComponent::GivenName);
  EXPECT_TRUE(absent.IsNull());
  EXPECT_EQ(absent.GetText(Charset::Utf8), "");
  EXPECT_EQ(name.Alphabetic().GetCount(), 0u);
  EXPECT_TRUE(name.IsNull());
  name.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Jean");
  EXPECT_EQ(name.Alphabetic().GetCount(), 1u);
  EXPECT_EQ(name.GetEncodedValue(List("")), "^Jean");
  name.SetPresent(true);

  PersonNameDataType copy;
  copy = name;
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(copy.GetEncodedValue(List("")), "^Jean");
  copy.Clear();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_TRUE(copy.IsPresent());
}
} // namespace
} // namespace VemraDental::DataModule
