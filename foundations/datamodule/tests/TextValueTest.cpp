// Character sets, text values and multi-valued texts under Specific Character Set lists.
#include <gtest/gtest.h>

#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
// Each kanji takes two bytes in JIS X 0208, so ";3" is the first character and "ED" the second.
// ESC $ B switches to that set and ESC ( B goes back to ASCII.
const std::string kYamadaJis = "\x1b$B;3ED\x1b(B"; // 山田 between JIS X 0208 escapes
const std::string kYamadaUtf8 = "\xe5\xb1\xb1\xe7\x94\xb0";
// Three bytes per character here, but a single byte each in JIS X 0201, where the same text is D4
// CF.
const std::string kYamaKatakanaUtf8 = "\xef\xbe\x94\xef\xbe\x8f"; // ﾔﾏ
const std::string kMuellerUtf8 = "M\xc3\xbcller";

// The count FromString returns is dropped, so a list with an unknown term passes through here
// without failing the test.
MultiCharSetDataType List(const std::string& text)
{
  MultiCharSetDataType list;
  list.FromString(text);
  return list;
}

// Decodes the bytes under the given list and hands back UTF-8, so expectations stay independent of
// how the value stores its segments.
std::string Read(const std::string& charsets, const std::string& bytes)
{
  WStringDataType value;
  value.SetEncodedValue(List(charsets), bytes);
  return value.GetText(Charset::Utf8);
}

// The opposite of Read: UTF-8 text in, bytes of the given list out. Pass an error object to see
// whether characters were lost; with the default null only the bytes come back.
std::string Write(const std::string& charsets, const std::string& utf8, DataError* error = nullptr)
{
  return WStringDataType(utf8).GetEncodedValue(List(charsets), error);
}

TEST(CharSetTerms, ParseTrimsAndFoldsCaseAndKeepsUnknownTerms)
{
  struct Case
  {
    const char* text;
    CharSet::Enum value;
    // The text expected after a round trip. Known terms come back in their standard spelling,
    // unknown ones as they were read.
    const char* written;
  };
  const Case cases[] = {
      {"iso_ir 100 ", CharSet::IsoIr100, "ISO_IR 100"},
      {"\tISO 2022 IR 87\r\n", CharSet::Iso2022Ir87, "ISO 2022 IR 87"},
      {"", CharSet::Default, ""},
      {"??", CharSet::Unknown, "??"},
      {"ISO-8859-1", CharSet::Unknown, "ISO-8859-1"},
      {"GB18030", CharSet::Gb18030, "GB18030"},
  };
  for (const Case& c : cases) {
    CodedStringDataType<CharSet::Enum> value(std::string(c.text));
    EXPECT_EQ(value.GetValue(), c.value) << c.text;
    // Even the empty string counts as a value once it has been given as text, so it is Default and
    // not null.
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.ToString(), c.written) << c.text;
  }
  EXPECT_EQ(CharSetDescription(CharSet::IsoIr100, ""),
            "'ISO_IR 100' (Latin alphabet No. 1 - ISO 646 (G0), ISO 8859 Supplementary Set (G1))");
  // 30 is a number without a table row: name and meaning both come out empty instead of the lookup
  // failing.
  EXPECT_EQ(CharSetDescription(static_cast<CharSet::Enum>(30), ""), "'' ()");
  EXPECT_EQ(CharSetToCodeExtension(CharSet::Iso2022Ir87), CharSet::Iso2022Ir159);
  EXPECT_EQ(CharSetToSingleByte(CharSet::Iso2022Ir100), CharSet::IsoIr100);
}

// An empty first term stands for the default repertoire. Alone it stays Default, but with further
// terms behind it it becomes ISO 2022 IR 6, because code extensions are then in use.
TEST(CharSetList, FromStringNormalisesValueOneAndTheEmptyList)
{
  struct Case
  {
    const char* text;
    std::vector<CharSet::Enum> values;
  };
  const Case cases[] = {
      {"", {CharSet::Default}},
      {"\\ISO 2022 IR 87", {CharSet::Iso2022Ir6, CharSet::Iso2022Ir87}},
      {"ISO_IR 100", {CharSet::IsoIr100}},
      {"ISO 2022 IR 13\\ISO 2022 IR 87", {CharSet::Iso2022Ir13, CharSet::Iso2022Ir87}},
  };
  for (const Case& c : cases) {
    MultiCharSetDataType list;
    // The return value is the number of terms, counting an empty first one: "\ISO 2022 IR 87"
    // gives 2.
    EXPECT_EQ(list.FromString(c.text), static_cast<int32_t>(c.values.size())) << c.text;
    EXPECT_EQ(list.ToList(), c.values) << c.text;
  }
  // A list built from a lone multi-byte extension gets ISO 2022 IR 6 put in front, as if parsed
  // from "\ISO 2022 IR 149". UTF-8 takes no code extensions and stays alone.
  EXPECT_EQ(MultiCharSetDataType(CharSet::Iso2022Ir149).ToList(),
            (std::vector<CharSet::Enum>{CharSet::Iso2022Ir6, CharSet::Iso2022Ir149}));
  EXPECT_EQ(MultiCharSetDataType(CharSet::IsoIr192).ToList(),
            std::vector<CharSet::Enum>{CharSet::IsoIr192});
  EXPECT_TRUE(List("\\ISO 2022 IR 87") == MultiCharSetDataType(CharSet::Iso2022Ir87));
  EXPECT_FALSE(List("ISO_IR 100") == List("ISO_IR 101"));

  EXPECT_FALSE(NeedsSpecificCharacterSet(List(""), true));
  EXPECT_TRUE(NeedsSpecificCharacterSet(List("ISO_IR 100"), true));
  EXPECT_TRUE(NeedsSpecificCharacterSet(List("\\ISO 2022 IR 87"), true));
  // For a list that was never set the second argument decides: true gives false, and false gives
  // true.
  EXPECT_FALSE(NeedsSpecificCharacterSet(MultiCharSetDataType(), true));
  EXPECT_TRUE(NeedsSpecificCharacterSet(MultiCharSetDataType(), false));
}

TEST(TextValue, EscapeRunsBecomeSegmentsAndAreWrittenBack)
{
  WStringDataType value;
  value.SetEncodedValue(List("\\ISO 2022 IR 87"), "ab\x1b$B;3\x1b(B");
  const EncodedStringList& segments = value.GetSegments();
  // "ab" is one segment and the kanji bytes the other. The closing ESC ( B has no text after it
  // and so adds no third segment.
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments.front().Text(), "ab");
  // A segment holds its bytes without the escape; the character set stored beside them takes over
  // that role when the text is read or written.
  EXPECT_EQ(segments.back(), EncodedString(";3", Charset::JisX0208));
  EXPECT_EQ(value.GetText(Charset::Utf8), "ab\xe5\xb1\xb1");

  // Written text ends back in ASCII, hence the closing escape. Plain Latin text never leaves ASCII
  // and gets no escape at all.
  EXPECT_EQ(Write("\\ISO 2022 IR 87", kYamadaUtf8), kYamadaJis);
  EXPECT_EQ(Write("\\ISO 2022 IR 87", "Yamada"), "Yamada");
  EXPECT_EQ(Write("ISO_IR 100", kMuellerUtf8), "M\xfcller");
  EXPECT_EQ(Write("ISO_IR 192", kYamadaUtf8), kYamadaUtf8);
  // An escape the table does not hold keeps its bytes.
  EXPECT_EQ(Read("\\ISO 2022 IR 87", "a\x1b%Gb"), "a\x1b%Gb");
}

TEST(TextValue, KatakanaSelectedByItsEscapeAreRead)
{
  // ESC ) I designates the half-width katakana into G1.
  EXPECT_EQ(Read("\\ISO 2022 IR 13", "\x1b)I\xd4\xcf"), kYamaKatakanaUtf8);
  // No closing escape follows, since only G1 was changed. G0 still holds ASCII, and the katakana
  // bytes D4 and CF have the high bit set, which selects G1.
  EXPECT_EQ(Write("\\ISO 2022 IR 13", kYamaKatakanaUtf8), "\x1b)I\xd4\xcf");
}

TEST(TextValue, TextBeforeTheFirstEscapeIsReadInValueOnesSets)
{
  // Katakana and Latin letters with no escape at all: G1 holds value 1's set from the start.
  EXPECT_EQ(Read("ISO 2022 IR 13\\ISO 2022 IR 87", "\xd4\xcf" + kYamadaJis),
            kYamaKatakanaUtf8 + kYamadaUtf8);
  // FC is read as ü because ISO 2022 IR 100 in first place puts the upper half of Latin-1 into G1
  // before any escape is seen.
  EXPECT_EQ(Read("ISO 2022 IR 100\\ISO 2022 IR 87", "M\xfcller"), kMuellerUtf8);
}

TEST(TextValue, ALoneCodeExtensionTermUsesBothItsSetsAndHonoursEscapes)
{
  EXPECT_EQ(Read("ISO 2022 IR 100", "M\xfcller"), kMuellerUtf8);
  // ESC - A designates the upper half of Latin-1 into G1. Here it repeats what is already in
  // force, so it must vanish from the text without changing the result.
  EXPECT_EQ(Read("ISO 2022 IR 100", "\x1b-AM\xfcller"), kMuellerUtf8);
  EXPECT_EQ(Write("ISO 2022 IR 100", kMuellerUtf8), "M\xfcller");
  // ESC - L designates the Cyrillic set, in which B8 is И, U+0418, or D0 98 in UTF-8.
  EXPECT_EQ(Read("ISO 2022 IR 144", "\x1b-L\xb8"), "\xd0\x98");
}

TEST(TextValue, MixedScriptsAreWrittenInRunsAndWhatNoSetHoldsIsReported)
{
  DataError error;
  // Kanji after katakana: the text must end back in value 1's G0 set.
  EXPECT_EQ(Write("ISO 2022 IR 13\\ISO 2022 IR 87", kYamadaUtf8 + kYamaKatakanaUtf8, &error),
            "\x1b$B;3ED\x1b)I\xd4\xcf\x1b(J");
  // Severity 0 means that every character found a set. The next write reuses this object, so this
  // check has to come before it.
  EXPECT_EQ(error.GetSeverity(), 0);

  // Neither ASCII nor JIS X 0208 holds ü. It is replaced by "?" and reported, while the kanji
  // after it are still written in full.
  const std::string written = Write("\\ISO 2022 IR 87", kMuellerUtf8 + kYamadaUtf8, &error);
  EXPECT_EQ(Read("\\ISO 2022 IR 87", written), "M?ller" + kYamadaUtf8);
  EXPECT_EQ(error.GetSeverity(), DataError::Error);
  EXPECT_EQ(error.GetKind(), DataError::IncompatibleValue);

  // A fresh object, since the other one already carries an error from the write above.
  DataError single;
  // Replacement works by character and not by byte: the two UTF-8 bytes of Ω become one "?".
  EXPECT_EQ(Write("ISO_IR 100", "\xce\xa9mega", &single), "?mega");
  EXPECT_EQ(single.ToString("\t"), "Error\tIncompatibleValue");
}

TEST(TextValue, AnEmptyListIsDeclaredUtf8WhenTheTextNeedsIt)
{
  MultiCharSetDataType none;
  WStringDataType mueller(kMuellerUtf8);
  // With no list set, non-ASCII text is written as UTF-8. Those bytes can only be read back if the
  // list then says so, which is what DeclareCharacterSetFor does by setting ISO_IR 192.
  EXPECT_EQ(mueller.GetEncodedValue(none), kMuellerUtf8);
  EXPECT_TRUE(DeclareCharacterSetFor(none, mueller));
  EXPECT_TRUE(NeedsSpecificCharacterSet(none, true));
  EXPECT_EQ(none.ToString("\\"), "ISO_IR 192");
  EXPECT_EQ(Read("ISO_IR 192", mueller.GetEncodedValue(none)), kMuellerUtf8);

  // A second list is needed because the call above changed the first. For pure ASCII text the call
  // returns false and leaves the list null.
  MultiCharSetDataType stillNone;
  EXPECT_FALSE(DeclareCharacterSetFor(stillNone, WStringDataType("Mueller")));
  EXPECT_TRUE(stillNone.IsNull());
  // A Latin-1 value read from a file is not handed on as undeclared Latin-1 bytes.
  WStringDataType read;
  read.SetEncodedValue(List("ISO_IR 100"), "M\xfcller");
  EXPECT_EQ(read.GetEncodedValue(MultiCharSetDataType()), kMuellerUtf8);
}

TEST(TextValue, CopyClearAndCompare)
{
  WStringDataType value;
  value.SetEncodedValue(List("ISO_IR 100"), "M\xfcller");
  value.SetPresent(true);
  WStringDataType copy(value);
  EXPECT_TRUE(copy == value);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(copy.GetText(Charset::Utf8), kMuellerUtf8);
  WStringDataType other("x");
  other = value;
  // Assignment replaces the old segments: the "x" is gone and not kept in front of the new text.
  EXPECT_EQ(other.GetSegments().size(), 1u);
  value.Clear();
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.GetText(Charset::Utf8), "");
  // On a null value TryGetText returns false and must leave the caller's string as it was, so a
  // preset fallback survives.
  std::string untouched = "keep";
  EXPECT_FALSE(value.TryGetText(untouched, Charset::Utf8));
  EXPECT_EQ(untouched, "keep");
  // Bytes set as text in another encoding are converted when read.
  WStringDataType latin;
  latin.SetTextInEncoding("M\xfcller", Charset::IsoIr100);
  EXPECT_EQ(latin.GetText(Charset::Utf8), kMuellerUtf8);
  // Equality compares what is stored, not what it reads as. Both values give the same UTF-8 text,
  // yet one holds Latin-1 bytes and the other UTF-8.
  EXPECT_FALSE(latin == WStringDataType(kMuellerUtf8));
}

TEST(MultiValuedText, PositionsAndDelimitersInsideCharacters)
{
  MultiCodedWStringDataType<unsigned> values;
  // Position 1 is never set. It still takes its place between the delimiters, so the result is
  // "a", two backslashes and "c".
  values[0].SetText("a");
  values[2].SetText("c");
  EXPECT_EQ(values.ToText("\\", Charset::Utf8), "a\\\\c");
  EXPECT_EQ(values.ToDescription("\\"), "a\\\\c");
  EXPECT_EQ(values.GetEncodedValue(List("ISO_IR 100"), "\\"), "a\\\\c");

  // The second byte of this kanji is a backslash: it does not split the value.
  const std::string kanji = "\x1b$B;\\\x1b(B";
  // The list has to be known before splitting: the kanji is the byte pair 3B 5C, and 5C is also
  // the delimiter. Only the backslash after the closing escape splits, which gives 2 values.
  EXPECT_EQ(values.FromEncodedString(List("\\ISO 2022 IR 87"), kanji + "\\abc", "\\"), 2);
  EXPECT_EQ(values[0].GetText(Charset::Utf8), "\xe6\x96\xbd");
  EXPECT_EQ(values[1].GetText(Charset::Utf8), "abc");
  // Nor does the trail byte of a GB18030 character.
  EXPECT_EQ(values.FromEncodedString(List("GB18030"), "\x81\\\\x", "\\"), 2);
  // The input bytes are 81 5C 5C 78. The first 5C completes the character begun by 81, the second
  // is the delimiter, and "x" is the second value.
  EXPECT_EQ(values[0].GetText(Charset::Utf8), "\xe4\xb9\x97");

  // FromString returns the number of positions, 3, while GetCount gives only the 2 that hold text.
  // The empty one in the middle is still written out below.
  EXPECT_EQ(values.FromString("a\\\\" + kMuellerUtf8), 3);
  EXPECT_EQ(values.GetCount(), 2u);
  EXPECT_EQ(values.GetEncodedValue(List("ISO_IR 100"), "\\"), "a\\\\M\xfcller");
  MultiCodedWStringDataType<unsigned> copy;
  copy = values;
  EXPECT_EQ(copy.ToText("/", Charset::Utf8), "a//" + kMuellerUtf8);
}
// Nothing is compared here. The test passes when no call throws or crashes, whatever the bytes
// are.
TEST(TextValue, MalformedBytesNeverBreakReadingOrWriting)
{
  const char* lists[] = {"",
                         "ISO_IR 100",
                         "ISO_IR 192",
                         "GB18030",
                         "\\ISO 2022 IR 87",
                         "ISO 2022 IR 13\\ISO 2022 IR 87\\ISO 2022 IR 159",
                         "\\ISO 2022 IR 149",
                         "ISO 2022 IR 100",
                         "FOO\\ISO 2022 IR 87"};
  // Mostly bytes with a meaning to the decoder: ESC and the characters that follow it in escapes,
  // the name and value delimiters, and high bytes that can begin a multi-byte character.
  const std::string alphabet = "\x1b()$-BJIDC^=\\ AZaz\x80\xa1\xfe\xff\x81";
  // The seed is fixed so that a failing round turns up again at the same place in the next run.
  uint32_t state = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(state % 24);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      // Takes the upper bits, because the low bits of such a generator repeat after a short
      // period.
      bytes.push_back(alphabet[(state >> 16) % alphabet.size()]);
    }
    MultiCharSetDataType list;
    list.FromString(lists[round % (sizeof(lists) / sizeof(lists[0]))]);
    PersonNameDataType name;
    name.SetEncodedValue(list, bytes);
    name.ToText("^", "=", Charset::Utf8);
    MultiCodedWStringDataType<unsigned> values;
    values.FromEncodedString(list, bytes, "\\");
    // Written from its decoded text under another list.
    WStringDataType text(values.ToText("\\", Charset::Utf8));
    text.GetEncodedValue(List("\\ISO 2022 IR 87\\ISO 2022 IR 149"));
    name.GetEncodedValue(List("ISO 2022 IR 13\\ISO 2022 IR 87"));
  }
}
} // namespace
} // namespace VemraDental::DataModule
