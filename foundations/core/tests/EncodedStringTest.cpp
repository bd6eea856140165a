/*
 * Checks character set conversion, tagged strings, escape sequence lookup and list joining, in
 * large part against independent converters: the iconv command for the single-byte sets and a
 * Python script for the two-byte JIS sets and the DICOM examples. Small helpers turn hex,
 * tab-separated script output and UTF-32LE bytes into values that can be compared. UTF-32LE is the
 * common form for single characters because it takes four bytes per code point and has no
 * byte-order mark. A failed conversion leaves its message in the output string, which the tests
 * compare with the text Failure builds.
 */
#include "foundations/core/EncodedString.h"

#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "foundations/core/CharSetEscapeSequence.h"
#include "foundations/core/EncodedStringList.h"
#include "foundations/core/JisCharset.h"
#include "foundations/core/StringUtils.h"
#include "platform/win32/CodePage.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace {
using VemraDental::DataModule::EncodedStringList;

// Takes two digits per byte, so "1b28" gives 1B 28. An odd digit at the end is ignored, and a pair
// without hex digits makes std::stoi throw.
std::string FromHex(const std::string& hex)
{
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A failed run is recorded but does not stop the test, so callers check the number of lines they
// get. The arguments must not be empty, because the failure message names the first one.
std::string Oracle(const std::vector<std::string>& arguments)
{
  const velor::testing::ProgramResult result = velor::testing::RunPython(
      std::string(VELOR_TEST_DIR) + "/oracle/charset_oracle.py", arguments);
  EXPECT_TRUE(result.Succeeded()) << arguments.at(0) << ": " << result.output;
  return result.output;
}

// One inner vector per line, holding its tab-separated fields; a line feed at the very end adds no
// empty line.
std::vector<std::vector<std::string>> Lines(const std::string& text)
{
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    std::vector<std::string> fields;
    StringSplit(line, "\t", fields);
    lines.push_back(fields);
  }
  return lines;
}

// Assembles each code point from four bytes, lowest first: E9 00 00 00 gives U+00E9. The casts to
// uint8_t keep a char of 0x80 or more from being sign-extended over the higher bits, and the cast
// to uint32_t keeps the shift by 24 out of the sign bit of int. Fewer than four bytes at the end
// are ignored.
std::u32string Utf32(const std::string& bytes)
{
  std::u32string text;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    text.push_back(static_cast<char32_t>(
        static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
        (static_cast<uint8_t>(bytes[i + 2]) << 16) |
        (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3])) << 24)));
  return text;
}

// What the iconv command makes of each byte: its code point, or nothing when the byte is
// invalid. Each byte goes on a line of its own and -c drops the invalid ones, so an empty line
// marks an invalid byte. The line feed itself stands for itself in every one of these sets.
std::map<int, char32_t> IconvCommandTable(const std::string& set,
                                          const velor::testing::TempSystemRoot& folder)
{
  std::string bytes;
  // The line feed is left out because it would add two empty lines and shift the count of all
  // later bytes; the table is seeded with it instead.
  for (int b = 0; b < 256; ++b)
    if (b != '\n')
      bytes += std::string(1, static_cast<char>(b)) + "\n";
  const std::string input = folder.Write("bytes.bin", bytes);
  const std::u32string cps = Utf32(
      velor::testing::RunProgram({"iconv", "-c", "-f", set, "-t", "UTF-32LE"},
                                 velor::testing::ProgramOptions().SeparateErrors().Input(input))
          .output);
  std::map<int, char32_t> table = {{'\n', U'\n'}};
  // The byte whose line is being read. A valid byte takes two code points, its own and the line
  // feed, an invalid one only the line feed, so b advances once per line while i may advance
  // twice.
  int b = 0;
  for (size_t i = 0; i < cps.size(); ++i, ++b) {
    // Byte 10 was never sent, so after byte 9 the next line belongs to byte 11.
    if (b == '\n')
      ++b;
    if (cps[i] == U'\n') // an empty line: the byte was dropped
      continue;
    table[b] = cps[i];
    // Steps over the line feed that ends the line; at() throws if the output stops short of it.
    EXPECT_EQ(cps.at(++i), U'\n') << set << " byte " << b;
  }
  // b reaches 256 only when a line came back for each byte sent; a lost or extra line would have
  // attached code points to the wrong bytes.
  EXPECT_EQ(b, 256) << set;
  return table;
}

// The message for text that cannot be converted. An unknown set adds "(invalid code)" after its
// name, which the tests for that case spell out.
std::string Failure(const std::string& text, const std::string& from, const std::string& to)
{
  return "Cannot convert '" + text + "' from '" + from + "' to '" + to + "'";
}

TEST(EncodingTest, SingleByteSetsMatchTheIconvCommand)
{
  velor::testing::TempSystemRoot folder;
  const TextEncoding sets[] = {
      Charset::Ascii,    Charset::Cp1252,   Charset::IsoIr6,   Charset::IsoIr100, Charset::IsoIr101,
      Charset::IsoIr109, Charset::IsoIr110, Charset::IsoIr126, Charset::IsoIr127, Charset::IsoIr138,
      Charset::IsoIr144, Charset::IsoIr148, Charset::IsoIr166, Charset::IsoIr14};
  for (TextEncoding set : sets) {
    const std::string& name = GetCharsetName(set);
    const std::map<int, char32_t> expected = IconvCommandTable(name, folder);
    // Guards the expectations themselves: if iconv failed, the table would hold little more than
    // the seeded line feed, and nearly every byte would be expected to be invalid.
    ASSERT_GE(expected.size(), 128u) << name;
    std::string valid;
    for (int b = 0; b < 256; ++b) {
      // Built with a count, so that byte 0 becomes a one-byte text and not an empty one.
      const std::string byte(1, static_cast<char>(b));
      std::string out;
      const bool converted = ConvertEncoding(byte, name, out, "UTF-32LE");
      const auto found = expected.find(b);
      if (found == expected.end()) {
        // Every invalid byte fails with the message naming the text and both sets.
        EXPECT_FALSE(converted) << name << " byte " << b;
        EXPECT_EQ(out, Failure(byte, name, "UTF-32LE")) << name << " byte " << b;
        continue;
      }
      // Collects the valid bytes in ascending order for the conversion of the whole set after the
      // loop.
      valid += byte;
      ASSERT_TRUE(converted) << name << " byte " << b;
      EXPECT_EQ(Utf32(out), std::u32string(1, found->second)) << name << " byte " << b;
      std::string back;
      EXPECT_TRUE(ConvertEncoding(out, "UTF-32LE", back, name)) << name << " byte " << b;
      EXPECT_EQ(back, byte) << name;
    }
    // The whole repertoire at once, through the tagged text, as the command converts it.
    const std::string input = folder.Write("valid.bin", valid);
    const std::string utf8 =
        velor::testing::RunProgram({"iconv", "-f", name, "-t", "UTF-8"},
                                   velor::testing::ProgramOptions().SeparateErrors().Input(input))
            .output;
    EncodedString converted;
    EXPECT_TRUE(EncodedString(valid, set).ConvertTo(converted, Charset::Utf8)) << name;
    EXPECT_EQ(converted, EncodedString(utf8, Charset::Utf8)) << name;
  }
}

TEST(EncodingTest, ConversionResultsAndMessages)
{
  std::string out = "stale";
  EXPECT_TRUE(ConvertEncoding("", "ISO-IR-100", out, "UTF-8"));
  EXPECT_EQ(out, "");
  // The set names are checked even when there is no text to convert.
  EXPECT_FALSE(ConvertEncoding("", "NO-SUCH-SET", out, "UTF-8"));
  EXPECT_EQ(out, "Cannot convert '' from 'NO-SUCH-SET' (invalid code) to 'UTF-8'");
  EXPECT_FALSE(ConvertEncoding("x", "UTF-8", out, "BOGUS"));
  EXPECT_EQ(out, "Cannot convert 'x' from 'UTF-8' to 'BOGUS' (invalid code)");

  EXPECT_TRUE(ConvertEncoding("\xe9", "ISO-IR-100", out, "UTF-8"));
  EXPECT_EQ(out, "\xc3\xa9");
  EXPECT_TRUE(ConvertEncoding("\xc3\xa9", "UTF-8", out, "ISO-IR-100"));
  EXPECT_EQ(out, "\xe9");
  EXPECT_EQ(ConvertEncodingValue("\xe9", "ISO-IR-100", "UTF-8"), "\xc3\xa9");
  // The form that returns its result hands back the failure message in place of the text.
  EXPECT_EQ(ConvertEncodingValue("\xc3\xa9", "UTF-8", "ASCII"),
            Failure("\xc3\xa9", "UTF-8", "ASCII"));

  // Transliteration and dropping of what the target cannot hold, when asked for.
  EXPECT_TRUE(ConvertEncoding("\xc3\xa9t\xc3\xa9", "UTF-8", out, "ASCII", true, false));
  // Each two-byte character becomes a single question mark, so five bytes shrink to three.
  EXPECT_EQ(out, "?t?");
  // The literal is split because \xffb would be read as one hex escape. FF is invalid and the C3
  // at the end lacks its second byte; both are dropped.
  EXPECT_TRUE(ConvertEncoding("a\xff"
                              "b\xc3",
                              "UTF-8", out, "ASCII", false, true));
  EXPECT_EQ(out, "ab");

  // Output longer than four bytes per input byte, and targets with a byte-order mark.
  EXPECT_TRUE(ConvertEncoding("A", "ASCII", out, "UTF-32"));
  EXPECT_EQ(Utf32(out.substr(out.size() - 4)), U"A");
  // Four bytes of byte-order mark and four for the letter, from a single byte of input.
  EXPECT_EQ(out.size(), 8u);

  // Set names are matched without regard to case.
  EXPECT_TRUE(IsSupportedEncoding("iso-ir-100"));
  EXPECT_TRUE(IsSupportedEncoding("JIS_X0208"));
  EXPECT_FALSE(IsSupportedEncoding("NO-SUCH-SET"));
  EXPECT_FALSE(IsSupportedEncoding(""));

  EXPECT_EQ(GetCharsetName(24), "JIS_X0208");
  EXPECT_EQ(GetCharsetName(26), "ASCII");
  // A negative number yields ASCII as well.
  EXPECT_EQ(GetCharsetName(-1), "ASCII");
}

TEST(EncodingTest, InvalidBytesInEverySetFailWithTheMessage)
{
  // The cases cover bytes a set does not assign, sequences cut short (B1 alone in EUC-KR),
  // surrogates without a partner (ED A0 80 would be U+D800) and code points beyond the Unicode
  // range (00 00 11 00 in little endian is U+110000). Texts with zero bytes are given a length,
  // since a plain literal would end at the first zero.
  const struct
  {
    TextEncoding set;
    std::string bytes;
  } cases[] = {
      {Charset::Ascii, "A\x80"},
      {Charset::Utf8, "A\xc3("},
      {Charset::Utf8, "\xed\xa0\x80"},
      {Charset::Utf16, std::string("\xff\xfe\x00\xd8\x41\x00", 6)},
      {Charset::Utf16LE, std::string("\x00\xd8\x41\x00", 4)},
      {Charset::Utf16LE, std::string("A", 1)},
      {Charset::Utf16BE, std::string("\xd8\x00\x00\x41", 4)},
      {Charset::Utf32, std::string("\x00\x00\x11\x00", 4)},
      {Charset::Utf32LE, std::string("\x00\x00\x11\x00", 4)},
      {Charset::Utf32BE, std::string("\x00\x00\xd8\x00", 4)},
      {Charset::Cp1252, "\x81"},
      {Charset::IsoIr6, "\xe9"},
      {Charset::IsoIr109, "\xa5"},
      {Charset::IsoIr126, "\xff"},
      {Charset::IsoIr127, "\xa1"},
      {Charset::IsoIr138, "\xa1"},
      {Charset::IsoIr166, "\xff"},
      {Charset::EucKr, "\xff\xff"},
      {Charset::EucKr, "\xb1"},
      {Charset::Gb18030, "\x81\x30"},
      {Charset::Gb18030, "\xff"},
      {Charset::JisX0201, "\x80"},
      {Charset::JisX0201, "\xe0"},
      {Charset::IsoIr14, "\xa1"},
      {Charset::JisX0208, "\x21"},
      {Charset::JisX0208, "\x7f\x21"},
      {Charset::JisX0208, "\x22\x7f"},
      {Charset::IsoIr159, "\x21\x21"},
      {Charset::IsoIr159, "\xb0\xa1"},
  };
  for (const auto& c : cases) {
    const std::string& name = GetCharsetName(c.set);
    std::string out;
    EXPECT_FALSE(ConvertEncoding(c.bytes, name, out, "UTF-8")) << name;
    EXPECT_EQ(out, Failure(c.bytes, name, "UTF-8")) << name;
    EncodedString converted("stale", Charset::Ascii);
    EXPECT_FALSE(EncodedString(c.bytes, c.set).ConvertTo(converted, Charset::Utf8)) << name;
    // On failure the tagged form drops the old content and carries no message: the result is empty
    // but tagged with the target set.
    EXPECT_EQ(converted, EncodedString("", Charset::Utf8));
  }
  // Characters the target set does not hold fail the same way.
  std::string out;
  EXPECT_FALSE(ConvertEncoding("A", "UTF-8", out, "JIS_X0208"));
  EXPECT_EQ(out, Failure("A", "UTF-8", "JIS_X0208"));
  // E5 B1 B1 is U+5C71, a kanji, while this set has only single-byte characters.
  EXPECT_FALSE(ConvertEncoding("\xe5\xb1\xb1", "UTF-8", out, "JIS_X0201"));
}

// Every character of a set converts to UTF-8 and back to its own code.
void ExpectRoundTrip(const std::string& set, const std::vector<std::string>& codes)
{
  // An ASSERT in a helper leaves only the helper, so the first code that fails to convert ends
  // this loop while the calling test goes on.
  for (const std::string& code : codes) {
    std::string utf8, back;
    ASSERT_TRUE(ConvertEncoding(code, set, utf8, "UTF-8")) << set;
    ASSERT_TRUE(ConvertEncoding(utf8, "UTF-8", back, set)) << set;
    EXPECT_EQ(back, code) << set;
  }
}

TEST(EncodingTest, JisSetsRoundTripTheirRepertoire)
{
  std::vector<std::string> x0201;
  // The decoder itself is asked which single bytes it accepts; the count below then pins the size
  // of that list.
  for (int b = 0; b < 256; ++b) {
    std::u32string cps;
    if (JisCharset::Find("JIS_X0201")->Decode(std::string(1, static_cast<char>(b)), cps, false))
      x0201.push_back(std::string(1, static_cast<char>(b)));
  }
  // The lower 128 bytes and the half-width katakana from A1 to DF, which are 0xDF - 0xA1 + 1 = 63.
  EXPECT_EQ(x0201.size(), 128u + 63u);
  ExpectRoundTrip("JIS_X0201", x0201);
  std::string out;
  // In this set 5C is the yen sign and 7E the overline, where ASCII has backslash and tilde. B1
  // and DF are the half-width katakana U+FF71 and U+FF9F.
  ASSERT_TRUE(ConvertEncoding("\\~\xb1\xdf", "JIS_X0201", out, "UTF-8"));
  EXPECT_EQ(out, "\xc2\xa5\xe2\x80\xbe\xef\xbd\xb1\xef\xbe\x9f");

  // The two-byte sets against Python's EUC-JP codec, cell by cell.
  const struct
  {
    const char* set;
    // The name by which the script knows the set.
    const char* oracle;
    // The number of characters in the set, expected both of the script's list and of the decoder.
    size_t size;
  } pairs[] = {{"JIS_X0208", "x0208", 6879}, {"ISO-IR-159", "x0212", 6067}};
  for (const auto& p : pairs) {
    const auto lines = Lines(Oracle({"jis", p.oracle}));
    EXPECT_EQ(lines.size(), p.size) << p.set;
    std::vector<std::string> codes;
    size_t agree = 0;
    for (const auto& fields : lines) {
      // The two-byte code in hex, then its code point in hex.
      ASSERT_EQ(fields.size(), 2u);
      const std::string code = FromHex(fields[0]);
      codes.push_back(code);
      std::string utf32;
      ASSERT_TRUE(ConvertEncoding(code, p.set, utf32, "UTF-32LE")) << p.set << " " << fields[0];
      if (Utf32(utf32) ==
          std::u32string(1, static_cast<char32_t>(std::stoul(fields[1], nullptr, 16))))
        ++agree;
    }
    // The codecs differ in one cell: JIS X 0212 0x2237, the tilde, which the C library reads as
    // the full-width tilde.
    EXPECT_GE(agree, p.size - 1) << p.set;
    // Nothing outside the repertoire decodes.
    size_t cells = 0;
    // Tries all 94 x 94 = 8836 cells from 0x21 to 0x7E. Decode's bool counts as 0 or 1, so the sum
    // is the number of cells that decode.
    for (int row = 0x21; row < 0x7F; ++row)
      for (int cell = 0x21; cell < 0x7F; ++cell) {
        std::u32string cps;
        cells += JisCharset::Find(p.set)->Decode(
            std::string{static_cast<char>(row), static_cast<char>(cell)}, cps, false);
      }
    EXPECT_EQ(cells, p.size) << p.set;
    // Only the codes the script listed are sent back and forth, so the cell that decodes
    // differently must still return to its own code.
    ExpectRoundTrip(p.set, codes);
  }
}

TEST(EncodingTest, DicomCharacterSetExamplesMatchPydicom)
{
  // The first value of Specific Character Set decides the text before the first escape.
  const std::map<std::string, TextEncoding> initial = {
      {"", Charset::Ascii},
      {"ISO_IR 100", Charset::IsoIr100},
      {"ISO_IR 126", Charset::IsoIr126},
      {"ISO_IR 127", Charset::IsoIr127},
      {"ISO_IR 138", Charset::IsoIr138},
      {"ISO_IR 144", Charset::IsoIr144},
      {"ISO_IR 192", Charset::Utf8},
      {"GB18030", Charset::Gb18030},
      {"ISO 2022 IR 6", Charset::IsoIr6},
      {"ISO 2022 IR 13", Charset::JisX0201},
  };
  const auto lines = Lines(Oracle({"names"}));
  ASSERT_GE(lines.size(), 14u);
  for (const auto& fields : lines) {
    // The example's name, its character set terms separated by backslashes, its raw bytes in hex
    // and the expected UTF-8 in hex.
    ASSERT_EQ(fields.size(), 4u);
    std::vector<std::string> terms;
    StringSplit(fields[1], "\\", terms);
    // A term missing from the map ends the test here with its name, before at() below could throw.
    ASSERT_TRUE(initial.count(terms[0])) << fields[0] << " " << terms[0];

    // Split before every escape, look each escape up and convert the rest from its set.
    std::vector<std::string> pieces;
    // The escape byte stays at the front of each piece, which is how the loop below tells escapes
    // from plain text.
    StringSplitCStr(FromHex(fields[2]), "\x1b", pieces);
    EncodedStringList list;
    for (const std::string& piece : pieces) {
      // The shortest sequence in the table has three bytes, so a longer piece may carry text
      // behind its escape. A bare four-byte sequence such as ESC $ ) C comes here too and adds an
      // empty string.
      if (piece.size() > 3 && piece[0] == '\x1b') {
        const EncodedString& entry = FindCharSetByEscapeSequence(piece);
        ASSERT_FALSE(entry.Text().empty()) << fields[0];
        // The escape itself is removed and the rest is tagged with the set it selects, which holds
        // until the next escape starts a new piece.
        list.push_back(EncodedString(StringRemovePrefix(piece, entry.Text()), entry.Charset()));
      } else if (!piece.empty() && piece[0] == '\x1b') {
        // An escape with no text behind it adds nothing to the list, but it must still be a known
        // one.
        ASSERT_NE(FindCharSetByEscapeSequence(piece).Text(), "") << fields[0];
      } else {
        // Only text ahead of the first escape, possibly empty, gets here, since later pieces begin
        // with the escape byte.
        list.push_back(EncodedString(piece, initial.at(terms[0])));
      }
    }
    EncodedString joined;
    // The separator is empty, so the pieces, each converted from its own set, run together as one
    // UTF-8 text.
    ASSERT_TRUE(list.TryJoin(joined, EncodedString(), Charset::Utf8)) << fields[0];
    // pydicom leaves out empty trailing name groups.
    EXPECT_EQ(StringTrimRight(joined.Text(), "=^"), FromHex(fields[3])) << fields[0];
  }
}

TEST(EncodingTest, EscapeSequenceLookup)
{
  const struct
  {
    const char* sequence;
    TextEncoding set;
  } table[] = {
      {"\x1b(B", 9},  {"\x1b(J", 23}, {"\x1b)I", 22},  {"\x1b-A", 10},
      {"\x1b-B", 11}, {"\x1b-C", 12}, {"\x1b-D", 13},  {"\x1b-F", 14},
      {"\x1b-G", 15}, {"\x1b-H", 16}, {"\x1b-L", 17},  {"\x1b-M", 18},
      {"\x1b-T", 19}, {"\x1b$B", 24}, {"\x1b$)C", 20}, {"\x1b$(D", 25},
  };
  const auto& entries = VemraDental::DataModule::CharSetEscapeSequence::Instance().Entries();
  // As many entries as the table above has rows, so an entry added without a row here is noticed.
  EXPECT_EQ(entries.size(), 16u);
  for (const auto& row : table) {
    // The text added behind the sequence shows that only the start of the string is matched.
    const EncodedString& entry = FindCharSetByEscapeSequence(std::string(row.sequence) + "text");
    // The message leaves out the escape byte, which would disturb the terminal.
    EXPECT_EQ(entry, EncodedString(row.sequence, row.set)) << row.sequence + 1;
  }
  EXPECT_EQ(FindCharSetByEscapeSequence("plain text"), EncodedString());
  // The beginning of several sequences is not a match; like plain text, it gives the empty entry.
  EXPECT_EQ(FindCharSetByEscapeSequence("\x1b$"), EncodedString());
  EXPECT_EQ(FindCharSetByEscapeSequence(""), EncodedString());
  EXPECT_EQ(FindCharSetByEscapeSequence("\x1b$)C").Charset(), Charset::EucKr);
}

TEST(EncodingTest, ListsJoinThroughTheTargetSet)
{
  EncodedStringList list;
  list.push_back(EncodedString("A", Charset::Ascii));
  list.push_back(EncodedString("\xe9", Charset::IsoIr100));
  EncodedString out("untouched", Charset::Ascii);
  // Both parts and the separator are converted: E9 in ISO-IR-100 becomes C3 A9, with the backslash
  // between it and the A.
  ASSERT_TRUE(list.TryJoin(out, EncodedString("\\", Charset::Ascii), Charset::Utf8));
  EXPECT_EQ(out, EncodedString("A\\\xc3\xa9", Charset::Utf8));

  EncodedStringList leadingEmpty;
  leadingEmpty.push_back(EncodedString("", Charset::Ascii));
  leadingEmpty.push_back(EncodedString("B", Charset::Ascii));
  ASSERT_TRUE(leadingEmpty.TryJoin(out, EncodedString("\\", Charset::Ascii), Charset::Utf8));
  // An empty part at the front brings no separator with it, so the result is B and not a backslash
  // followed by B.
  EXPECT_EQ(out.Text(), "B");

  // The two good parts, then a byte that is invalid in ASCII, then a good part that must not be
  // reached.
  EncodedStringList failing = list;
  failing.push_back(EncodedString("\x80", Charset::Ascii));
  failing.push_back(EncodedString("C", Charset::Ascii));
  out = EncodedString("untouched", Charset::Ascii);
  EXPECT_FALSE(failing.TryJoin(out, EncodedString("/", Charset::Ascii), Charset::Utf8));
  // TryJoin changes its output only when each part converts.
  EXPECT_EQ(out.Text(), "untouched");
  EXPECT_FALSE(failing.Join(out, EncodedString("/", Charset::Ascii), Charset::Utf8));
  // Join, in contrast, keeps what it had built when it failed: the two good parts and the
  // separator written ahead of the bad one. The C behind it is missing, so joining stops at the
  // failure.
  EXPECT_EQ(out, EncodedString("A/\xc3\xa9/", Charset::Utf8));

  EncodedStringList copy(list);
  copy.Append(list);
  EXPECT_EQ(copy.size(), 4u);
  EncodedStringList appended;
  // The handler adds each string it is shown to the list it was built with, so ForEach copies the
  // four strings into appended.
  VemraDental::DataModule::CallbackHandlerAppend append(appended);
  EXPECT_TRUE(copy.ForEach(append));
  EXPECT_EQ(appended.size(), 4u);
  // Visiting an empty list succeeds without calling the handler.
  EXPECT_TRUE(EncodedStringList().ForEach(append));
}

TEST(EncodingTest, WideForms)
{
  const EncodedString text("r\xc3\xb6ntgen \xf0\x9f\x98\x80", Charset::Utf8);
  EXPECT_EQ(text.ToWide(Charset::WideUtf16LE), u"r\u00f6ntgen \U0001F600");
  // This set puts a byte-order mark in the first unit, so the text is compared from the second on.
  // The check for emptiness comes first because substr(1) throws on an empty string.
  const std::u16string withMark = text.ToWide(Charset::WideUtf16);
  ASSERT_FALSE(withMark.empty());
  EXPECT_EQ(withMark.substr(1), u"r\u00f6ntgen \U0001F600");
  // A failed conversion gives an empty wide string and no message.
  EXPECT_EQ(EncodedString("\xc3", Charset::Utf8).ToWide(Charset::WideUtf16LE), u"");
  // Takes the bytes as they are, two to a unit: 41 00 and 42 00 give AB, and the odd fifth byte is
  // dropped.
  EXPECT_EQ(EncodedString(std::string("A\0B\0C", 5), Charset::Utf16LE).BytesAsWide(), u"AB");

  EXPECT_EQ(Utf8ToWide("\xe5\xb1\xb1\xe7\x94\xb0"), u"\u5c71\u7530");
  // Not UTF-8: taken byte by byte.
  EXPECT_EQ(Utf8ToWide("a\xe9"), u"a\u00e9");
  // An overlong form of the slash is not valid UTF-8, so it must come out as two characters and
  // never as a slash.
  EXPECT_EQ(Utf8ToWide("\xc0\xaf"), u"\u00c0\u00af");
  const std::string longPath(1000, 'x');
  // A long text comes through whole, without being cut to a fixed buffer size.
  EXPECT_EQ(Utf8ToWide(longPath).size(), 1000u);
  EXPECT_EQ(WideToUtf8(u"\u5c71\U0001F600"), "\xe5\xb1\xb1\xf0\x9f\x98\x80");
  // Half of a surrogate pair has no UTF-8 form and becomes the replacement character U+FFFD.
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(EncodingTest, SystemCharsetFollowsTheCodePageSetting)
{
  velor::testing::TempSystemRoot folder;
  EXPECT_EQ(GetSystemCharsetName(), "CP1252");
  ASSERT_TRUE(win32::SetAnsiCodePage(1251));
  // The same call now gives another name, so the setting is looked up again and not remembered
  // from the first call.
  EXPECT_EQ(GetSystemCharsetName(), "CP1251");
  EXPECT_TRUE(IsSupportedEncoding(GetSystemCharsetName()));
}
} // namespace
