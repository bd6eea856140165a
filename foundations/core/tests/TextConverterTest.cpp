// Converters kept open for many texts give what a converter opened for each text gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundations/core/TextConverter.h"

using namespace velor::core;

namespace {

// A conversion that fails half-way leaves the converter in a shift state; the next text starts
// from the initial one, as it does with a converter of its own.
TEST(TextConverter, EachTextStartsFromTheInitialShiftState)
{
  TextConverter converter("UTF-8", "ISO-2022-JP");
  ASSERT_TRUE(converter.IsOpen());
  std::string out;
  // "山" switches to JIS X 0208; the byte after it is no UTF-8.
  EXPECT_FALSE(converter.Convert("\xe5\xb1\xb1\xff", out));
  ASSERT_TRUE(converter.Convert("A", out));
  EXPECT_EQ(out, "A");
  ASSERT_TRUE(converter.Convert("\xe5\xb1\xb1", out));
  EXPECT_EQ(out, "\x1b$B;3\x1b(B");
  EXPECT_FALSE(TextConverter("UTF-8", "NO-SUCH-SET").IsOpen());
}

// The C library's UTF-16 and UTF-32 readers remember a big-endian byte-order mark across
// resets: a text without a mark read after one must still be read as a fresh converter reads it.
TEST(PooledTextConverter, ATextWithoutAByteOrderMarkIsNotReadInTheOrderOfAnEarlierOne)
{
  const struct
  {
    TextEncoding from;
    std::string marked;   // big-endian, with its mark
    std::string unmarked; // no mark
  } cases[] = {
      {Charset::Utf16, std::string("\xfe\xff\x00\x41", 4), std::string("\x41\x00", 2)},
      {Charset::Utf32, std::string("\x00\x00\xfe\xff\x00\x00\x00\x41", 8),
       std::string("\x41\x00\x00\x00", 4)},
  };
  for (const auto& c : cases) {
    std::string fresh;
    ASSERT_TRUE(
        ConvertEncoding(c.unmarked, GetCharsetName(c.from), fresh, GetCharsetName(Charset::Utf8)));
    std::string out;
    EXPECT_TRUE(PooledTextConverter(c.from, Charset::Utf8).Convert(c.marked, out));
    EXPECT_EQ(out, "A");
    EXPECT_TRUE(PooledTextConverter(c.from, Charset::Utf8).Convert(c.unmarked, out));
    EXPECT_EQ(out, fresh) << GetCharsetName(c.from);
  }
}

// Threads converting at the same time each hold a converter of their own.
TEST(PooledTextConverter, ThreadsConvertingAtOnceGetWhatOneThreadGets)
{
  const std::vector<std::string> texts = {"\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99", "Hong Gildong",
                                          "\xe5\xb1\xb1\xe7\x94\xb0", "\xe0\xb8\x81"};
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    std::string out;
    ConvertEncoding(text, "UTF-8", out, "EUC-KR");
    expected.push_back(out);
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
          std::string out;
          const bool done =
              PooledTextConverter(Charset::Utf8, Charset::EucKr).Convert(texts[i], out);
          if (done != (i + 1 < texts.size()) || (done && out != expected[i]))
            ++mismatches[t];
        }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
