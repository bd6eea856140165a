/*
 * Checks the trace file writer from the formatted line down to the bytes on disk. FormatLine takes
 * date and time as arguments, so its lines can be compared exactly, while lines sent through
 * Output carry the real clock and are matched by pattern, length or first character. An outputter
 * has to be opened before it takes lines. The rotation cases prepare a file of a given size before
 * Open, then compare both that file and its .old copy.
 */
#include "foundations/core/OutputterFileText.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

#include <ctime>
#include <gtest/gtest.h>
#include <regex>

namespace {

using TraceLog::Message;
using TraceLog::OutputterFileText;

Message Record(const char* file, int32_t line, int32_t id, int32_t level, const char* text)
{
  Message message(file, line, id, level);
  message.text = text;
  return message;
}

TEST(OutputterFileTextTest, LineHoldsSevenFieldsUnquoted)
{
  // Fields are joined by semicolons without quoting or escaping, so a reader must split at the
  // first six and take the rest as text: a;b with a line break passes through as it is. Unlike the
  // debugger form, line -1 and id 0 are written out.
  const struct
  {
    Message message;
    std::string line;
  } cases[] = {
      {Record("unit.cpp", 282, 0, TraceLog::INFORMATION, "Device opened"),
       "2026:03:05;14:07:09;unit.cpp;282;Level(8,Information);Id(0,None);Device opened\n"},
      {Record("", -1, 0, TraceLog::ERROR, "no location"),
       "2026:03:05;14:07:09;;-1;Level(4,Error);Id(0,None);no location\n"},
      {Record("c:\\src\\a.cpp", 0, 2, 3, "a;b\nc"),
       "2026:03:05;14:07:09;c:\\src\\a.cpp;0;Level(3);Id(2,Buffertools);a;b\nc\n"},
      {Record("f", 1, 12, TraceLog::ALL, ""), "2026:03:05;14:07:09;f;1;Level(-1,All);Id(12);\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputterFileText::FormatLine(c.message, "2026:03:05", "14:07:09"), c.line);
}

TEST(OutputterFileTextTest, FileGetsCrLfLinesWithLocalDateAndTime)
{
  velor::testing::TempSystemRoot folder;
  const std::string path = folder / "DuerrPlugin.csv";
  OutputterFileText outputter(path, 0x100000, 0);
  EXPECT_FALSE(outputter.IsOpen());
  ASSERT_TRUE(outputter.Open());
  // Only year and month are compared with this clock value. The pattern checks just the digits of
  // the rest, so a tick between here and the writes does not matter.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(outputter.Output(Record("unit.cpp", 282, 0, TraceLog::INFORMATION, "one")));
  ASSERT_TRUE(outputter.Output(Record("unit.cpp", 283, 0, TraceLog::DEBUG, "two\nlines")));
  EXPECT_TRUE(outputter.Close());
  EXPECT_FALSE(outputter.Close());

  const std::string bytes = velor::testing::ReadFileBytes(path);
  // The match has to cover the whole file, so it also proves that nothing else was written and
  // that the line feed inside the second text became CR LF.
  const std::regex pattern("(\\d{4}):(\\d{2}):(\\d{2});(\\d{2}):(\\d{2}):(\\d{2});unit.cpp;282;"
                           "Level\\(8,Information\\);Id\\(0,None\\);one\\r\\n"
                           "\\d{4}:\\d{2}:\\d{2};\\d{2}:\\d{2}:\\d{2};unit.cpp;283;"
                           "Level\\(16,Debug\\);Id\\(0,None\\);two\\r\\nlines\\r\\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(bytes, match, pattern)) << bytes;
  std::tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(std::stoi(match[1]), local.tm_year + 1900);
  EXPECT_EQ(std::stoi(match[2]), local.tm_mon + 1);
}

TEST(OutputterFileTextTest, TruncatedMessageEndsWithTheNote)
{
  velor::testing::TempSystemRoot folder;
  const std::string path = folder / "long.csv";
  velor::testing::TraceCapture capture;
  ASSERT_TRUE(
      TraceLog::Manager::Instance()->AddOutputter(std::make_unique<OutputterFileText>(path, 0, 0)));
  // Of these 5000 characters 4095 survive; the note follows them directly, then CR LF.
  const std::string text(5000, 'z');
  // The trace call has to follow on the next line, because the expected text contains its number.
  const int line = __LINE__ + 1;
  VX_TRACE(TraceLog::ERROR)("%s", text.c_str());
  // The manager owns the outputter, so it is removed before the file is read back.
  TraceLog::Manager::Instance()->RemoveAllOutputters();
  const std::string bytes = velor::testing::ReadFileBytes(path);
  const std::string expectedTail =
      ";" + std::string(__FILE__) + ";" + std::to_string(line) + ";Level(4,Error);Id(0,None);" +
      std::string(4095, 'z') +
      "... (truncated by TraceLog::Formatter::operator() when longer than 4096 bytes)\r\n";
  ASSERT_GT(bytes.size(), expectedTail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - expectedTail.size()), expectedTail);
  EXPECT_EQ(bytes.size(), 19 + expectedTail.size()); // date and time: 10 + 1 + 8
}

TEST(OutputterFileTextTest, RotatesAtOpenOnlyPastTheLimit)
{
  constexpr size_t kLimit = 1048576;
  // The limit itself still fits: a file of 1048576 bytes stays and is appended to, one of 1048577
  // is moved to the .old name. Without rotation an .old file stays where it is.
  const struct
  {
    const char* name;
    long existing; // -1: no file
    bool oldExists;
    bool rotated;
  } cases[] = {
      {"missing", -1, false, false},         {"empty", 0, true, false},
      {"at limit", kLimit, false, false},    {"at limit with old", kLimit, true, false},
      {"one past", kLimit + 1, false, true}, {"one past with old", kLimit + 1, true, true},
  };
  for (const auto& c : cases) {
    velor::testing::TempSystemRoot folder;
    const std::string path = folder / "trace.csv";
    const std::string old = path + ".old";
    if (c.existing >= 0)
      velor::testing::WriteFileBytes(path, std::string(static_cast<size_t>(c.existing), 'p'));
    if (c.oldExists)
      velor::testing::WriteFileBytes(old, "previous generation");

    OutputterFileText outputter(path, 0, 0); // 0 means 1 MiB
    EXPECT_EQ(outputter.Limit(), static_cast<int32_t>(kLimit));
    ASSERT_TRUE(outputter.Open()) << c.name;
    ASSERT_TRUE(outputter.Output(Record("f", 1, 0, TraceLog::USER, "new")));
    outputter.Close();

    const std::string current = velor::testing::ReadFileBytes(path);
    if (c.rotated) {
      // The whole former file moves to .old and replaces an older copy there, so one earlier
      // generation is kept.
      EXPECT_EQ(velor::testing::ReadFileBytes(old),
                std::string(static_cast<size_t>(c.existing), 'p'))
          << c.name;
      // A line starts with the year, so its first digit is 2, whereas old content would show p.
      EXPECT_EQ(current.substr(0, 1), "2") << c.name; // a new file holding only the new line
    } else {
      const size_t kept = c.existing < 0 ? 0 : static_cast<size_t>(c.existing);
      EXPECT_EQ(current.substr(0, kept), std::string(kept, 'p')) << c.name; // appended
      EXPECT_GT(current.size(), kept) << c.name;
      EXPECT_EQ(std::filesystem::exists(old), c.oldExists) << c.name;
    }
  }
}

TEST(OutputterFileTextTest, FailuresAreReportedAndTheStreamStaysUsable)
{
  velor::testing::TempSystemRoot folder;
  OutputterFileText closed(folder / "closed.csv", 0, 0);
  // Writing before Open fails and must not create the file as a side effect.
  EXPECT_FALSE(closed.Output(Record("f", 1, 0, TraceLog::USER, "x")));
  EXPECT_FALSE(closed.WriteLine("x\n"));
  EXPECT_FALSE(std::filesystem::exists(folder / "closed.csv"));

  // A file that cannot be created is refused, and the manager does not keep it.
  OutputterFileText nowhere(folder / "missing/dir/t.csv", 0, 0);
  EXPECT_FALSE(nowhere.Open());
  EXPECT_FALSE(TraceLog::Manager::Instance()->AddOutputter(
      std::make_unique<OutputterFileText>(folder / "missing/dir/t.csv", 0, 0)));

  // A folder under the trace file's name is refused and never rotated away, nor is the ".old"
  // copy beside it touched.
  std::filesystem::create_directories(folder / "folder.csv/inside");
  velor::testing::WriteFileBytes(folder / "folder.csv.old", "previous generation");
  OutputterFileText onFolder(folder / "folder.csv", 0, 0);
  EXPECT_FALSE(onFolder.Open());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.csv/inside"));
  EXPECT_EQ(velor::testing::ReadFileBytes(folder / "folder.csv.old"), "previous generation");

  // A full disk: every write answers false, the file stays open for the next line.
  OutputterFileText full("/dev/full", 0, 0);
  // The Linux device /dev/full can be opened like a file, but writes to it fail for lack of space.
  ASSERT_TRUE(full.Open());
  EXPECT_FALSE(full.Output(Record("f", 1, 0, TraceLog::USER, "x")));
  EXPECT_TRUE(full.IsOpen());
  EXPECT_FALSE(full.Output(Record("f", 2, 0, TraceLog::USER, "y")));
}

} // namespace
