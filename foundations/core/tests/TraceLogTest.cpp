/*
 * Follows a trace from the call to its receivers. A Formatter carrying file, line, identifier and
 * level formats the text, returns it and passes it to the debugger sink; the mask of the
 * identifier then decides whether the manager's outputters see it, while plain errors also enter a
 * history. Manager and masks are shared by the whole process, so most tests hold a TraceCapture
 * that starts them from a known state. The last test destroys the manager and therefore runs in a
 * child process.
 */
#include "foundations/core/TraceLog.h"

#include <gtest/gtest.h>
#include <thread>

#include "foundations/core/OutputterFileText.h"
#include "platform/win32/MessageBox.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

namespace {

// Added after the 4095 kept characters, so a cut message ends up longer than the limit it names.
const std::string kTruncationNote =
    "... (truncated by TraceLog::Formatter::operator() when longer than 4096 bytes)";

TEST(TraceLogTest, MessagesAreCutAt4095CharactersAndMarked)
{
  velor::testing::TraceCapture capture;
  const struct
  {
    size_t length;
    std::string expected;
  } cases[] = {
      {0, ""},
      {1, "x"},
      {4095, std::string(4095, 'x')},
      {4096, std::string(4095, 'x') + kTruncationNote},
      {10000, std::string(4095, 'x') + kTruncationNote},
  };
  // The boundary lies between 4095, which passes whole, and 4096, which loses one character and
  // gains the note. The returned text and the delivered record must agree.
  for (const auto& c : cases) {
    capture.Clear();
    const std::string message(c.length, 'x');
    EXPECT_EQ(VX_TRACE(TraceLog::USER)("%s", message.c_str()), c.expected) << c.length;
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, c.expected) << c.length;
  }
}

TEST(TraceLogTest, RecordCarriesTheCallersLocationAndLevel)
{
  velor::testing::TraceCapture capture;
  // The trace call has to stay on the very next line, or the expected number is wrong.
  const int line = __LINE__ + 1;
  VX_TRACE(TraceLog::WARNING)("%s has %d entries", "list", 3);
  ASSERT_EQ(capture.Messages().size(), 1u);
  const TraceLog::Message& message = capture.Messages()[0];
  EXPECT_EQ(message.file, __FILE__);
  EXPECT_EQ(message.line, line);
  EXPECT_EQ(message.id, 0);
  EXPECT_EQ(message.level, TraceLog::WARNING);
  EXPECT_EQ(message.text, "list has 3 entries");

  // A default record is told from a real one by line -1; its identifier and level are both 0,
  // which are also valid values.
  const TraceLog::Message empty;
  EXPECT_EQ(empty.file, "");
  EXPECT_EQ(empty.line, -1);
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.level, 0);
}

TEST(TraceLogTest, MasksFilterWhatReachesTheOutputters)
{
  // Level 6 is WARNING | ERROR. Clearing WARNING stops it, as one of its bits is then missing;
  // clearing DEBUG does not, as that bit is no part of it.
  const struct
  {
    int32_t id;
    int32_t level;
    int32_t disabled; // bits cleared in the mask of the message's identifier
    bool delivered;
  } cases[] = {
      {0, TraceLog::ERROR, 0, true},
      {0, TraceLog::ERROR, TraceLog::ERROR, false},
      {0, TraceLog::DEBUG, TraceLog::ERROR, true},
      {0, TraceLog::NONE, TraceLog::ALL, true}, // level 0 passes every mask
      {0, 6, TraceLog::WARNING, false},         // every bit of a combined level must be on
      {0, 6, TraceLog::DEBUG, true},
      {10, TraceLog::USER, 0, true},
      {11, TraceLog::USER, 0, false}, // identifiers past 10 never reach the outputters
      {-1, TraceLog::USER, 0, false},
  };
  for (const auto& c : cases) {
    // A new capture per case puts the masks back. Without that, the case that clears ALL for
    // identifier 0 would also block the later ones that expect delivery.
    velor::testing::TraceCapture capture;
    // Only identifiers from 0 to kIdCount - 1 have a mask to change; the others are sent with
    // nothing cleared.
    if (c.id >= 0 && c.id < TraceLog::kIdCount)
      TraceLog::DisableLevels(c.id, c.disabled);
    TraceLog::Formatter("unit.cpp", 1, c.id, c.level)("message");
    EXPECT_EQ(capture.Messages().size(), c.delivered ? 1u : 0u) << c.id << "/" << c.level;
    // The debugger sink sees every record, filtered or not.
    EXPECT_EQ(capture.DebuggerLines().size(), 1u);
  }
  TraceLog::ResetLevelMasks();
  // Clearing everything first leaves exactly the two enabled bits, so 6 passes and DEBUG does not.
  TraceLog::DisableLevels(3, TraceLog::ALL);
  TraceLog::EnableLevels(3, TraceLog::WARNING | TraceLog::ERROR);
  EXPECT_TRUE(TraceLog::IsEnabled(3, 6));
  EXPECT_FALSE(TraceLog::IsEnabled(3, TraceLog::DEBUG));
  EXPECT_TRUE(TraceLog::IsLevelEnabled(3, 0));
  // For an unknown identifier even level 0 is refused, although it passes the mask of any known
  // one.
  EXPECT_FALSE(TraceLog::IsEnabled(11, 0));
  TraceLog::EnableLevels(11, TraceLog::ALL); // ignored
  TraceLog::ResetLevelMasks();
}

TEST(TraceLogTest, ErrorHistoryKeepsTheLastTenErrorsNewestFirst)
{
  velor::testing::TraceCapture capture;
  TraceLog::DisableLevels(0, TraceLog::ERROR); // filtered errors are remembered too
  // Each round sends three records, but only the one whose level is exactly ERROR enters the
  // history; the combined level does not.
  for (int i = 1; i <= 11; ++i) {
    VX_TRACE(TraceLog::ERROR)("error %d", i);
    VX_TRACE(TraceLog::WARNING)("warning %d", i);
    TraceLog::Formatter("unit.cpp", 1, 0, TraceLog::ERROR | TraceLog::WARNING)("combined %d", i);
  }
  // Identifier 12 has no mask and reaches no outputter, yet its error is remembered, and as the
  // latest it comes first.
  TraceLog::Formatter("unit.cpp", 7, 12, TraceLog::ERROR)("unknown channel");
  const std::vector<TraceLog::Message> history = TraceLog::Manager::Instance()->ErrorHistory();
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history[0].text, "unknown channel");
  EXPECT_EQ(history[0].id, 12);
  EXPECT_EQ(history[0].line, 7);
  // Twelve errors were sent and ten are kept: the unknown channel at index 0, then "error 11" at
  // index 1 down to "error 3" at index 9. Errors 1 and 2 have dropped out.
  for (size_t i = 1; i < history.size(); ++i)
    EXPECT_EQ(history[i].text, "error " + std::to_string(12 - i));
  // Only the warnings passed: ERROR is off, and the combined level needs it too.
  EXPECT_EQ(capture.Messages().size(), 11u);
}

TEST(TraceLogTest, DispatchAsksEveryOutputterAndReportsRefusals)
{
  velor::testing::TraceCapture capture;
  TraceLog::Manager* manager = TraceLog::Manager::Instance();
  auto first = std::make_shared<velor::testing::CaptureOutputter::State>();
  auto second = std::make_shared<velor::testing::CaptureOutputter::State>();
  first->outputResult = false;
  ASSERT_TRUE(manager->AddOutputter(std::make_unique<velor::testing::CaptureOutputter>(first)));
  ASSERT_TRUE(manager->AddOutputter(std::make_unique<velor::testing::CaptureOutputter>(second)));
  // One refusal makes the whole dispatch report false, whatever the others answered.
  EXPECT_FALSE(manager->Dispatch(TraceLog::Message("u.cpp", 1, 0, TraceLog::USER)));
  EXPECT_EQ(first->messages.size(), 1u);
  EXPECT_EQ(second->messages.size(), 1u); // asked even after the first refused
  EXPECT_EQ(capture.Messages().size(), 1u);
  // Filtered messages count as accepted.
  TraceLog::DisableLevels(0, TraceLog::USER);
  EXPECT_TRUE(manager->Dispatch(TraceLog::Message("u.cpp", 1, 0, TraceLog::USER)));
  EXPECT_EQ(first->messages.size(), 1u);

  // A refused open leaves the outputter out; removing all closes and destroys each once.
  auto refused = std::make_shared<velor::testing::CaptureOutputter::State>();
  refused->openResult = false;
  // The manager takes ownership even when it refuses: the outputter is destroyed during the call,
  // and only the shared state is left to ask.
  EXPECT_FALSE(manager->AddOutputter(std::make_unique<velor::testing::CaptureOutputter>(refused)));
  EXPECT_EQ(refused->destroyed, 1);
  EXPECT_FALSE(manager->AddOutputter(nullptr));
  // Three are the capture's own outputter plus first and second; the refused one and the null
  // pointer were not added.
  EXPECT_EQ(manager->OutputterCount(), 3u);
  // A failed close is reported through the result but does not stop the removal: the list is empty
  // afterwards and the others are closed too. Removing from an empty list then succeeds.
  second->closeResult = false;
  EXPECT_FALSE(manager->RemoveAllOutputters());
  EXPECT_EQ(manager->OutputterCount(), 0u);
  EXPECT_EQ(first->closes, 1);
  EXPECT_EQ(second->closes, 1);
  EXPECT_EQ(first->destroyed, 1);
  EXPECT_TRUE(manager->RemoveAllOutputters());
}

TEST(TraceLogTest, NamesAndTexts)
{
  // For an unknown value the Name functions return a sentence, while the Text functions give the
  // bare number, as in "Level(3)". Capitalize raises only the first character of the whole text
  // and lowers the rest, not word by word: "iNFO rmation" becomes "Info rmation".
  const struct
  {
    std::string actual;
    std::string expected;
  } cases[] = {
      {TraceLog::LevelName(8), "Information"},
      {TraceLog::LevelName(-1), "All"},
      {TraceLog::LevelName(0), "None"},
      {TraceLog::LevelName(3), "unknown tracelog level 3"},
      {TraceLog::LevelText(8), "Level(8,Information)"},
      {TraceLog::LevelText(4), "Level(4,Error)"},
      {TraceLog::LevelText(-1), "Level(-1,All)"},
      {TraceLog::LevelText(3), "Level(3)"},
      {TraceLog::IdName(0), "None"},
      {TraceLog::IdName(5), "Vxbuffer2dtools"},
      {TraceLog::IdName(12), "unknown tracelog id 12"},
      {TraceLog::IdText(2), "Id(2,Buffertools)"},
      {TraceLog::IdText(10), "Id(10,Acqvarian)"},
      {TraceLog::IdText(12), "Id(12)"},
      {TraceLog::IdText(-1), "Id(-1)"},
      {TraceLog::Capitalize("BUFFERTOOLS"), "Buffertools"},
      {TraceLog::Capitalize("iNFO rmation"), "Info rmation"},
      {TraceLog::Capitalize(""), ""},
      {TraceLog::IntToText(-42), "-42"},
      {TraceLog::IntToText(7, 3, '0'), "007"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

TEST(TraceLogTest, LinesFromSeveralThreadsNeverInterleave)
{
  velor::testing::TempSystemRoot folder;
  const std::string path = folder / "threads.csv";
  TraceLog::Manager* manager = TraceLog::Manager::Instance();
  // Leaves the file as the only outputter, so that its content comes from the two writers alone.
  manager->RemoveAllOutputters();
  ASSERT_TRUE(manager->AddOutputter(std::make_unique<TraceLog::OutputterFileText>(path, 0, 0)));
  constexpr int kLines = 300;
  auto writer = [](char mark) {
    // A text of one repeated letter makes any mixing visible: a line touched by both threads would
    // hold both letters.
    const std::string text(200, mark);
    for (int i = 0; i < kLines; ++i)
      VX_TRACE(TraceLog::INFORMATION)("%s", text.c_str());
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  // Closes the file before it is read back, so the check sees all the lines.
  manager->RemoveAllOutputters();

  std::istringstream lines(velor::testing::ReadFileBytes(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // 200 letters plus the '\r' that getline leaves, since it removes only the '\n'. This has to
    // be an ASSERT: on a shorter line the unsigned subtraction below would wrap and substr would
    // throw.
    ASSERT_GE(line.size(), 201u);
    EXPECT_EQ(line.back(), '\r');
    // The 200 characters just before the '\r'; whatever the outputter writes in front of the text
    // is skipped.
    const std::string tail = line.substr(line.size() - 201, 200);
    EXPECT_TRUE(tail == std::string(200, 'a') || tail == std::string(200, 'b')) << line;
  }
  // Also catches lost or split lines: two writers with 300 lines each must give 600.
  EXPECT_EQ(count, 2 * kLines);
}

TEST(TraceLogTest, UnansweredMessageBoxesLeaveATrace)
{
  velor::testing::TraceCapture capture;
  // With no handler there is nobody to answer, so the box returns IDOK by itself and leaves its
  // text on standard error and in the trace.
  win32::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(win32::MessageBox("Cannot create BufferTools instance", "BufferTools",
                              win32::MB_OK | win32::MB_ICONERROR),
            win32::IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[BufferTools] Cannot create BufferTools instance\n");
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].level, TraceLog::USER);
  EXPECT_EQ(capture.Messages()[0].text,
            "Message box \"BufferTools\": Cannot create BufferTools instance");
}

TEST(TraceLogDeathTest, AfterShutdownTracesOnlyReachTheDebugger)
{
  // This style runs the test binary afresh for the child instead of continuing from a fork, so the
  // child does not depend on threads or state left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 only if shutdown closed and destroyed the outputter
  // once, Instance() then gives null, and a late trace still returns its text and reaches the
  // debugger handler exactly once. Destroying the manager there leaves it intact for the tests in
  // this process.
  EXPECT_EXIT(
      {
        auto state = std::make_shared<velor::testing::CaptureOutputter::State>();
        TraceLog::Manager::Instance()->AddOutputter(
            std::make_unique<velor::testing::CaptureOutputter>(state));
        std::vector<std::string> lines;
        win32::SetDebugOutputHandler([&](const std::string& line) { lines.push_back(line); });
        TraceLog::Manager::DestroyInstance(); // what module exit runs
        const bool closed = state->closes == 1 && state->destroyed == 1;
        const std::string text = VX_TRACE(TraceLog::ERROR)("late %d", 1);
        const bool ok = closed && TraceLog::Manager::Instance() == nullptr && text == "late 1" &&
                        lines.size() == 1 && lines[0].find(" : late 1\n") != std::string::npos;
        win32::SetDebugOutputHandler(nullptr);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
