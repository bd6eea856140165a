/*
 * Pins the results of the string helpers: cutting, trimming, splitting, number formatting and
 * parsing, and hex dumps. Each test calls the functions directly and compares whole results, so
 * the expected strings are the contract, odd corners included. The tests share no data, but the
 * locale test changes the process-wide C++ locale and has to put it back before it ends.
 */
#include "foundations/core/StringUtils.h"

#include <ios>
#include <locale>

#include <gtest/gtest.h>

using namespace velor::core;

namespace {
using Pieces = std::vector<std::string>;

TEST(StringUtilsTest, SubstringsAndTrimming)
{
  EXPECT_EQ(StringLeft("abc", 2), "ab");
  EXPECT_EQ(StringLeft("abc", 10), "abc");
  EXPECT_EQ(StringRight("abc", 3), "abc");
  EXPECT_EQ(StringRight("abc", 2), "bc");
  EXPECT_EQ(StringRight("abc", 0), "");
  // Start is zero-based and the third argument is a count: from index 2, three characters give
  // "cde". A start at the end or past it gives an empty string, where std::string::substr would
  // throw for 4.
  EXPECT_EQ(StringMid("abcdef", 2, 3), "cde");
  EXPECT_EQ(StringMid("abc", 3, 1), "");
  EXPECT_EQ(StringMid("abc", 4, 1), "");

  EXPECT_EQ(StringTrim("   ", " "), "");
  // An empty set of characters trims nothing; it does not fall back to blanks.
  EXPECT_EQ(StringTrim("   ", ""), "   ");
  EXPECT_EQ(StringTrim("\t a b \t", " \t"), "a b");
  EXPECT_EQ(StringTrimLeft("xxaxx", "x"), "axx");
  EXPECT_EQ(StringTrimRight("xxaxx", "x"), "xxa");
  EXPECT_EQ(StringTrimLeftChar("00120", '0'), "120");
  EXPECT_EQ(StringTrimRightChar("PN^^^", '^'), "PN");
  EXPECT_EQ(StringTrimChar("  x  ", ' '), "x");
  // A null set selects the default whitespace, here space, tab, CR and LF. A set that is given
  // replaces the default, so the next case keeps the space before ";;".
  EXPECT_EQ(StringTrimRightCStr("text \t\r\n", nullptr), "text");
  EXPECT_EQ(StringTrimRightCStr("text ;;", ";"), "text ");
}

TEST(StringUtilsTest, CharacterEdits)
{
  EXPECT_EQ(StringAppendChars("AB", ' ', 3), "AB   ");
  EXPECT_EQ(StringReplaceChar("1,5,0", ',', '.'), "1.5.0");
  EXPECT_EQ(StringRemoveChar("a-b--c", '-'), "abc");
  EXPECT_EQ(StringRemovePrefix("\x1b$BXY", "\x1b$B"), "XY");
  EXPECT_EQ(StringRemovePrefix("XY", "\x1b$B"), "XY");
  EXPECT_EQ(StringRemovePrefix("XY", ""), "XY");
  EXPECT_EQ(StringRemovePrefix("", "X"), "");
  EXPECT_EQ(StringToUpper("abc-Z9"), "ABC-Z9");
  EXPECT_EQ(ToLowerCopy("ABC-z9"), "abc-z9");
}

TEST(StringUtilsTest, PrefixAndSuffixTests)
{
  // The empty affix is treated unevenly: every text here starts with it, but only the empty text
  // ends with it.
  const struct
  {
    const char* text;
    const char* affix;
    bool starts;
    bool ends;
  } cases[] = {
      {"abcabc", "abc", true, true}, {"abcabd", "abc", true, false}, {"xabc", "abc", false, true},
      {"abc", "", true, false},      {"", "", true, true},           {"", "a", false, false},
      {"ab", "abc", false, false},   {"aaa", "aa", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringStartsWith(c.text, c.affix), c.starts) << c.text << " / " << c.affix;
    EXPECT_EQ(StringEndsWith(c.text, c.affix), c.ends) << c.text << " / " << c.affix;
  }
  EXPECT_TRUE(StringEquals("Abc", "Abc"));
  EXPECT_FALSE(StringEquals("Abc", "abc"));
}

TEST(StringUtilsTest, Splitting)
{
  // StringSplit drops the separators and keeps empty pieces. StringSplitBefore cuts in front of
  // each separator and leaves it at the head of the next piece, so "a,,b" gives "a", "," and ",b",
  // and ",a" stays whole. An empty separator never cuts. The literals are broken after \x1b
  // because A to F would otherwise be read as more hex digits.
  const struct
  {
    std::string text;
    std::string separator;
    Pieces split;
    Pieces before;
  } cases[] = {
      {"a,,b", ",", {"a", "", "b"}, {"a", ",", ",b"}},
      {"", ",", {""}, {""}},
      {"a,", ",", {"a", ""}, {"a", ","}},
      {",a", ",", {"", "a"}, {",a"}},
      {"\x1b"
       "AB\x1b"
       "CD",
       "\x1b",
       {"", "AB", "CD"},
       {"\x1b"
        "AB",
        "\x1b"
        "CD"}},
      {"AB\x1b"
       "CD",
       "\x1b",
       {"AB", "CD"},
       {"AB", "\x1b"
              "CD"}},
      {"a::b::", "::", {"a", "b", ""}, {"a", "::b", "::"}},
      {"abc", "", {"abc"}, {"abc"}},
  };
  for (const auto& c : cases) {
    // The old entry must vanish: the functions replace the contents of the vector and return the
    // number of pieces.
    Pieces out = {"stale"};
    EXPECT_EQ(StringSplit(c.text, c.separator, out), static_cast<int32_t>(c.split.size()));
    EXPECT_EQ(out, c.split) << "split " << c.text;
    EXPECT_EQ(StringSplitBefore(c.text, c.separator, out), static_cast<int32_t>(c.before.size()));
    EXPECT_EQ(out, c.before) << "split before " << c.text;
    // The C-string form follows StringSplitBefore, not StringSplit.
    StringSplitCStr(c.text, c.separator.c_str(), out);
    EXPECT_EQ(out, c.before);
  }
}

TEST(StringUtilsTest, FormattingIntegers)
{
  EXPECT_EQ(FormatInt(-1, false, false), "-1");
  EXPECT_EQ(FormatInt(255, true, false), "ff");
  EXPECT_EQ(FormatInt(255, true, true), "0xff");
  // Hex shows the 32-bit two's complement pattern, without a sign.
  EXPECT_EQ(FormatInt(-1, true, false), "ffffffff");
  EXPECT_EQ(FormatUInt(4294967295u, false, false), "4294967295");
  EXPECT_EQ(FormatUInt(4096, true, true), "0x1000");

  // The flag means a 0x prefix in hex and an explicit plus in decimal. The prefix is not counted
  // in the width (0x plus four digits), but a sign is, and the zeros go in front of it: 5 in width
  // 4 gives "00+5". Longer numbers are not cut.
  const struct
  {
    int32_t value;
    int32_t width;
    bool hex;
    bool flag;
    const char* expected;
  } cases[] = {
      {255, 4, true, false, "00ff"}, {255, 4, true, true, "0x00ff"},
      {5, 4, false, false, "0005"},  {5, 4, false, true, "00+5"},
      {-5, 4, false, false, "00-5"}, {-1, 4, true, false, "ffffffff"},
      {26, 4, true, false, "001a"},  {12345, 2, false, false, "12345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatIntWidth(c.value, c.width, c.hex, c.flag), c.expected) << c.value;
}

TEST(StringUtilsTest, FormattingDoublesIgnoresTheUserLocale)
{
  // A user locale with a decimal comma, as on a German system: the functions must not follow it.
  struct CommaPoint : std::numpunct<char>
  {
    char do_decimal_point() const override { return ','; }
  };
  // The locale owns the facet and deletes it, so the bare new needs no delete here.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const auto upper = std::ios_base::uppercase;
  EXPECT_EQ(FormatDouble(0.1, upper), "0.1");
  EXPECT_EQ(FormatDouble(2.5, upper), "2.5");
  // Eight significant digits are kept, so nine digits before the point force the exponent form.
  // With scientific set, the eight digits count after the point instead.
  EXPECT_EQ(FormatDouble(123456789.0, upper), "1.2345679E+08");
  EXPECT_EQ(FormatDouble(1.0 / 3.0, upper), "0.33333333");
  EXPECT_EQ(FormatDouble(2.5, upper | std::ios_base::scientific), "2.50000000E+00");

  double value = -1;
  // A comma is read as a decimal point. Text without a number still returns true and stores 0, and
  // whatever follows the number is ignored.
  EXPECT_TRUE(StringToDouble("1,5", value));
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_TRUE(StringToDouble("abc", value));
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(StringToDouble(" 2.25mm", value));
  EXPECT_DOUBLE_EQ(value, 2.25);
  std::locale::global(previous);
}

TEST(StringUtilsTest, ParsingIntegers)
{
  int32_t value = 7;
  EXPECT_TRUE(StringToInt(" -42abc", value));
  EXPECT_EQ(value, -42);
  // The result is true even when nothing was parsed; the stored 0 is the only sign, and it
  // overwrites the earlier value.
  EXPECT_TRUE(StringToInt("abc", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(StringToInt("", value));
  EXPECT_EQ(value, 0);
  uint32_t unsignedValue = 7;
  EXPECT_TRUE(StringToUnsigned("4294967295", unsignedValue));
  EXPECT_EQ(unsignedValue, 4294967295u);
  EXPECT_TRUE(StringToUnsigned("x1", unsignedValue));
  EXPECT_EQ(unsignedValue, 0u);
}

TEST(StringUtilsTest, HexDumpLines)
{
  // The values wrap after 16 bytes: 0xF0 + 16 is stored as 00, so the second line starts again at
  // 00.
  uint8_t data[20];
  for (int i = 0; i < 20; ++i)
    data[i] = static_cast<uint8_t>(0xF0 + i);
  EXPECT_EQ(FormatHexDumpLine(0, data, 20, "> "),
            "> 00000000  f0 f1 f2 f3 f4 f5 f6 f7  f8 f9 fa fb fc fd fe ff ");
  EXPECT_EQ(FormatHexDumpLine(1, data, 20, ""), "00000010  00 01 02 03 ");
  EXPECT_EQ(FormatHexDumpLine(2, data, 20, ""), "00000020  ");
}

TEST(StringUtilsTest, SmallHelpers)
{
  EXPECT_EQ(EmptyString(), "");
  // CopyString builds the string in raw memory supplied by the caller, so the buffer needs the
  // alignment of std::string and the destructor has to be called by hand.
  alignas(std::string) unsigned char storage[sizeof(std::string)];
  std::string* copy = CopyString(storage, "copied");
  EXPECT_EQ(*copy, "copied");
  copy->~basic_string();

  const std::vector<std::string> names = {"zero", "one", "two"};
  EXPECT_EQ(NameList::AtOrDefault(names, 2, 0), "two");
  // An index outside the list, above or below, selects the entry at the default index given last.
  EXPECT_EQ(NameList::AtOrDefault(names, 3, 0), "zero");
  EXPECT_EQ(NameList::AtOrDefault(names, -1, 1), "one");
}
} // namespace
