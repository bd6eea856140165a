// Texts from outside decoded to UTF-8: what each set reads, and UTF-8 itself held to the Unicode
// standard's well-formed sequences (the C library's reader takes the old five- and six-byte forms
// and code points past U+10FFFF), checked against Python's strict UTF-8 decoder.
#include "foundations/core/TextDecoding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundations/core/EncodedString.h"
#include "foundations/core/WellFormedUtf8.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace {

std::string HexOf(const std::string& bytes)
{
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex.push_back(kDigits[static_cast<uint8_t>(c) >> 4]);
    hex.push_back(kDigits[static_cast<uint8_t>(c) & 0xF]);
  }
  return hex;
}

// Python's reading of each text: what its strict UTF-8 decoder keeps when each maximal
// ill-formed subsequence is left out (hex), and how many it left out.
std::vector<std::pair<std::string, size_t>> PythonKeeps(const std::vector<std::string>& texts)
{
  const velor::testing::TempSystemRoot folder;
  std::string lines;
  for (const std::string& text : texts)
    lines += HexOf(text) + "\n";
  const velor::testing::ProgramResult result =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/charset_oracle.py",
                                {"utf8", folder.Write("texts.txt", lines)},
                                velor::testing::ProgramOptions{}.SeparateErrors());
  EXPECT_TRUE(result.Succeeded()) << result.errors;
  std::vector<std::pair<std::string, size_t>> kept;
  std::istringstream stream(result.output);
  for (std::string line; std::getline(stream, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos)
      kept.emplace_back(line.substr(0, tab), std::stoul(line.substr(tab + 1)));
  }
  EXPECT_EQ(kept.size(), texts.size());
  return kept;
}

struct DecodeRow
{
  const char* row;
  const char* set;
  std::string given;
  std::string expected;
  TextDecoding decoding;
};

std::vector<DecodeRow> DecodeRows()
{
  const TextDecoding whole = TextDecoding::Whole;
  const TextDecoding leftOut = TextDecoding::BytesLeftOut;
  static const char kEdgeBytes[] = "\x00\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
                                   "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
  const std::string kEdges(kEdgeBytes, sizeof kEdgeBytes - 1);
  return {
      {"ASCII", "UTF-8", "P-1", "P-1", whole},
      {"letters of two, three and four bytes", "UTF-8", "Zo\xC3\xAB \xE5\xB1\xB1 \xF0\x9F\x98\x80",
       "Zo\xC3\xAB \xE5\xB1\xB1 \xF0\x9F\x98\x80", whole},
      // The first and last code point of each length, and around the surrogates.
      {"edges", "UTF-8", kEdges, kEdges, whole},
      {"five-byte form", "UTF-8",
       "bad\xF8\x88\x80\x80\x80"
       "five",
       "badfive", leftOut},
      {"six-byte form", "UTF-8", "a\xFC\x84\x80\x80\x80\x80z", "az", leftOut},
      {"past U+10FFFF", "UTF-8", "a\xF4\x90\x80\x80z\xF7\xBF\xBF\xBF", "az", leftOut},
      {"overlong forms", "UTF-8", "a\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAFz", "az", leftOut},
      {"encoded surrogates", "UTF-8", "a\xED\xA0\x80\xED\xBF\xBF\xED\xA0\xBD\xED\xB8\x80z", "az",
       leftOut},
      {"lone continuation bytes", "UTF-8",
       "\x80"
       "a\xBF",
       "a", leftOut},
      {"bytes that start nothing", "UTF-8",
       "\xFE\xFF"
       "a",
       "a", leftOut},
      // A cut sequence goes, and only its bytes: what follows is read afresh.
      {"cut before a letter", "UTF-8", "a\xE2\x82z", "az", leftOut},
      {"cut before a two-byte letter", "UTF-8", "\xF0\x9F\x98\xC3\xAB", "\xC3\xAB", leftOut},
      {"cut at the end", "UTF-8", "Zo\xC3", "Zo", leftOut},
      // Controls are characters: the decoder keeps them (the writer blanks them).
      {"C1 controls", "UTF-8", "a\xC2\x85z\xC2\x9B", "a\xC2\x85z\xC2\x9B", whole},
      {"byte-order mark at the start", "UTF-8", "\xEF\xBB\xBFP-1", "P-1", whole},
      {"byte-order mark after a left-out byte", "UTF-8", "\x80\xEF\xBB\xBFP-1", "P-1", leftOut},
      {"U+FEFF inside the text", "UTF-8", "P\xEF\xBB\xBF-1", "P\xEF\xBB\xBF-1", whole},
      {"converter name in lower case", "utf8", "a\xF8\x88\x80\x80\x80z", "az", leftOut},
      // In a set of one byte a character, these bytes are letters.
      {"byte-order mark bytes in CP1252", "CP1252", "\xEF\xBB\xBF", "\xC3\xAF\xC2\xBB\xC2\xBF",
       whole},
      {"undefined byte in CP1252", "CP1252", "a\x81z", "az", leftOut},
      {"cut lead byte in CP932", "CP932", "\x8E\x52\x8E", "\xE5\xB1\xB1", leftOut},
      {"no converter", "CP65000", "abc", "", TextDecoding::NoConverter},
  };
}

TEST(TextDecoding, EachSetKeepsWhatItReadsAndUtf8OnlyWhatIsWellFormed)
{
  std::vector<std::string> utf8Texts;
  for (const DecodeRow& row : DecodeRows()) {
    std::string decoded = "previous";
    EXPECT_EQ(DecodeToUtf8(row.given, row.set, decoded), row.decoding) << row.row;
    EXPECT_EQ(HexOf(decoded), HexOf(row.expected)) << row.row;
    EXPECT_TRUE(IsWellFormedUtf8(decoded)) << row.row;
    if (std::string(row.set) == "UTF-8")
      utf8Texts.push_back(row.given);
  }
  // Python keeps the same characters (its decoder keeps a byte-order mark, ours drops it at the
  // start).
  const auto python = PythonKeeps(utf8Texts);
  for (size_t i = 0; i < utf8Texts.size() && i < python.size(); ++i) {
    std::string kept;
    const size_t leftOut = KeepWellFormedUtf8(utf8Texts[i], kept);
    EXPECT_EQ(HexOf(kept), python[i].first) << HexOf(utf8Texts[i]);
    EXPECT_EQ(leftOut, python[i].second) << HexOf(utf8Texts[i]);
  }
}

// Every text of one or two bytes, and every shape of a sequence of up to four bytes around the
// boundaries of the standard's table, each followed by a letter: the same bytes kept and the same
// subsequences left out as Python's strict decoder.
TEST(TextDecoding, WellFormedUtf8MatchesPythonsStrictDecoder)
{
  std::vector<std::string> texts;
  for (int first = 0; first < 256; ++first) {
    texts.push_back(std::string(1, static_cast<char>(first)) + "z");
    for (int second = 0; second < 256; ++second)
      texts.push_back(std::string{static_cast<char>(first), static_cast<char>(second)} + "z");
  }
  const int kSeconds[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2};
  const int kThirds[] = {0x41, 0x80, 0xBF, 0xC3};
  const int kFourths[] = {0x41, 0x80, 0xBF, 0xE0};
  for (int first = 0xC0; first < 0x100; ++first)
    for (int second : kSeconds)
      for (int third : kThirds)
        for (int fourth : kFourths)
          texts.push_back(std::string{static_cast<char>(first), static_cast<char>(second),
                                      static_cast<char>(third), static_cast<char>(fourth)} +
                          "z");
  const auto python = PythonKeeps(texts);
  ASSERT_EQ(python.size(), texts.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string kept;
    const size_t leftOut = KeepWellFormedUtf8(texts[i], kept);
    const bool same = HexOf(kept) == python[i].first && leftOut == python[i].second &&
                      IsWellFormedUtf8(texts[i]) == (leftOut == 0);
    if (!same && ++mismatches <= 10)
      ADD_FAILURE() << HexOf(texts[i]) << ": kept " << HexOf(kept) << " leaving out " << leftOut
                    << ", Python " << python[i].first << " leaving out " << python[i].second;
  }
  EXPECT_EQ(mismatches, 0u);
  // Well-formed UTF-8 as UTF-16 too: the same rule.
  EXPECT_EQ(Utf8ToWide("a\xF0\x9F\x98\x80"), u"a\U0001F600");
  EXPECT_EQ(Utf8ToWide("a\xF8\x88\x80\x80\x80"),
            (std::u16string{u'a', 0xF8, 0x88, 0x80, 0x80, 0x80}));
}

} // namespace
