#include "platform/win32/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/win32/FileOps.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

using Args = std::vector<std::string>;

// What the probe received, split at its zero bytes.
Args ProbeArguments(const std::string& file)
{
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Args arguments;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\0', start);
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

TEST(CommandLineToArgvTest, SplitsByTheWindowsRules)
{
  const struct
  {
    const char* line;
    Args arguments;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"abc\" d e", {"abc", "d", "e"}},
      {"prog a\\\\\\b d\"e f\"g h", {"prog", "a\\\\\\b", "de fg", "h"}},
      {"prog a\\\\\\\"b c d", {"prog", "a\\\"b", "c", "d"}},
      {"prog a\\\\\\\\\"b c\" d e", {"prog", "a\\\\b c", "d", "e"}},
      {"prog a\"b\"\" c d", {"prog", "ab\" c d"}},
      {"prog \"\" x", {"prog", "", "x"}},
      // The program part takes backslashes and stops at the first blank unless quoted.
      {"C:\\Program Files\\x.exe 1", {"C:\\Program", "Files\\x.exe", "1"}},
      {"\"C:\\Program Files\\x.exe\" 1,Jane,Doe,12345",
       {"C:\\Program Files\\x.exe", "1,Jane,Doe,12345"}},
      {"p\ta\t\tb", {"p", "a", "b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::CommandLineToArgv(c.line), c.arguments) << c.line;
}

TEST(CommandLineToArgvTest, QuotedArgumentsComeBackUnchanged)
{
  const Args arguments = {"",
                          "plain",
                          "two words",
                          "a\"b",
                          "ends in \\",
                          "a\\\"b",
                          "\\\\server\\share\\",
                          "1,Jane,\"Doe, Jr\",1",
                          "tab\there",
                          "O'Brien \"Bob\"",
                          "\\",
                          "\""};
  std::string line = win32::QuoteProgramPath("C:\\Program Files\\p.exe");
  for (const auto& argument : arguments)
    line += " " + win32::QuoteArgument(argument);
  Args expected = {"C:\\Program Files\\p.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(win32::CommandLineToArgv(line), expected) << line;
  EXPECT_EQ(win32::QuoteArgument("plain"), "plain");
  EXPECT_EQ(win32::QuoteProgramPath("C:\\p.exe"), "C:\\p.exe");
}

// Whether the process has ended: its entry gone, or only a zombie left for its parent to reap.
bool Ended(int32_t pid)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(pid);
  return !entry || entry->zombie;
}

// The ids a probe wrote to <file>.pid, once it has written all of them.
std::vector<int32_t> ProbeIds(const std::string& file, size_t count)
{
  std::vector<int32_t> ids;
  for (int attempt = 0; attempt < 1000 && ids.size() < count; ++attempt) {
    ids.clear();
    std::ifstream in(file + ".pid");
    for (int32_t id = 0; in >> id;)
      ids.push_back(id);
    if (ids.size() < count)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ids;
}

class ProcessTest : public ::testing::Test
{
protected:
  std::string Out(const char* name) { return root_ / name; }
  std::string Probe() { return win32::QuoteProgramPath(WIN32_TEST_PROBE); }
  velor::testing::TempSystemRoot root_;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
  const Args arguments = {"1,Jane,\"Doe, Jr\",12345", "$HOME", "a;b|c", "*", "`id`", "", "x\\"};
  std::string line = Probe() + " " + win32::QuoteArgument(Out("args")) + " exit:7";
  for (const auto& argument : arguments)
    line += " " + win32::QuoteArgument(argument);
  win32::ProcessHandle process;
  ASSERT_TRUE(win32::CreateProcess(line, process));
  EXPECT_EQ(process.Wait(win32::INFINITE), win32::WAIT_OBJECT_0);
  uint32_t code = 0;
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(ProbeArguments(Out("args")), arguments);
}

TEST_F(ProcessTest, ExitCodesOfEndingsAndSignals)
{
  const struct
  {
    const char* action;
    uint32_t code;
  } cases[] = {{"exit:0", 0},
               {"exit:3", 3},
               {"exit:255", 255},
               // The whole code of a program that ends the Windows way.
               {"exitcode:-1", 0xFFFFFFFFu},
               {"exitcode:1001", 1001},
               {"exitcode:1000", 1000},
               {"exitcode:2", 2},
               {"exitcode:0", 0},
               {"exitcode:-1073741819", win32::EXIT_CODE_ACCESS_VIOLATION},
               {"crash", win32::EXIT_CODE_ACCESS_VIOLATION}};
  for (const auto& c : cases) {
    win32::ProcessHandle process;
    ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("x") + " " + c.action, process));
    EXPECT_EQ(process.Wait(win32::INFINITE), win32::WAIT_OBJECT_0) << c.action;
    uint32_t code = 0;
    ASSERT_TRUE(process.GetExitCode(code));
    EXPECT_EQ(code, c.code) << c.action;
  }
}

TEST_F(ProcessTest, WaitTimesOutThenTerminates)
{
  win32::ProcessHandle process;
  ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("x") + " sleep:20000", process));
  EXPECT_EQ(process.Wait(0), win32::WAIT_TIMEOUT);
  EXPECT_EQ(process.Wait(100), win32::WAIT_TIMEOUT);
  uint32_t code = 0;
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, win32::STILL_ACTIVE);
  ASSERT_TRUE(process.Terminate());
  EXPECT_EQ(process.Wait(5000), win32::WAIT_OBJECT_0);
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, win32::EXIT_CODE_TERMINATED);
}

// A program that is stopped does not leave behind what it started: a child that ignores
// SIGTERM (killed after the grace) and a grandchild, also once the program itself has ended and
// only its child is found by id.
TEST_F(ProcessTest, TerminateStopsEveryProcessTheProgramStarted)
{
  const struct
  {
    const char* action;
    bool programEndsFirst; // the child is then opened by id and stopped
  } cases[] = {{"family:20000", false}, {"family:0:20000", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    win32::ProcessHandle program;
    ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("f") + " " + c.action, program));
    const std::vector<int32_t> ids = ProbeIds(Out("f"), 3);
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(ids[0], program.Id());
    // The program and what it started are ours, also once the program has ended (by their
    // group); this process and init are not.
    for (int32_t id : ids)
      EXPECT_TRUE(win32::StartedByThisProcess(id)) << "process " << id;
    EXPECT_FALSE(win32::StartedByThisProcess(static_cast<int32_t>(getpid())));
    EXPECT_FALSE(win32::StartedByThisProcess(1));
    std::filesystem::remove(Out("f") + ".pid");
    if (c.programEndsFirst) {
      ASSERT_EQ(program.Wait(10000), win32::WAIT_OBJECT_0);
      EXPECT_FALSE(program.Terminate()); // it has already ended
      win32::ProcessHandle child = win32::OpenProcess(ids[1]);
      ASSERT_TRUE(child.Valid());
      EXPECT_FALSE(Ended(ids[1]));
      EXPECT_TRUE(child.Terminate());
      EXPECT_EQ(child.Wait(0), win32::WAIT_OBJECT_0);
    } else {
      EXPECT_TRUE(program.Terminate());
      EXPECT_EQ(program.Wait(0), win32::WAIT_OBJECT_0);
      uint32_t code = 0;
      ASSERT_TRUE(program.GetExitCode(code));
      EXPECT_EQ(code, win32::EXIT_CODE_TERMINATED);
      // Ours, so reaped: nothing is left of it.
      EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(ids[0])));
    }
    for (int32_t id : ids)
      EXPECT_TRUE(Ended(id)) << "process " << id << " still runs";
  }
}

// A program ended by a signal that asks it to stop did not end as it chose: every such signal
// reads as the terminated code, which counts as an exception and never as a chosen code.
TEST_F(ProcessTest, AProgramEndedByAStopSignalEndsByException)
{
  for (int signal : {SIGTERM, SIGKILL, SIGINT, SIGHUP, SIGUSR1, SIGALRM}) {
    win32::ProcessHandle process;
    ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("x") + " signal:" + std::to_string(signal),
                                     process));
    EXPECT_EQ(process.Wait(win32::INFINITE), win32::WAIT_OBJECT_0);
    uint32_t code = 0;
    ASSERT_TRUE(process.GetExitCode(code));
    EXPECT_EQ(code, win32::EXIT_CODE_TERMINATED) << "signal " << signal;
    EXPECT_TRUE(win32::IsExceptionExitCode(code)) << "signal " << signal;
  }
  const struct
  {
    uint32_t code;
    bool exception;
  } codes[] = {
      {win32::EXIT_CODE_ACCESS_VIOLATION, true},
      {win32::EXIT_CODE_ILLEGAL_INSTRUCTION, true},
      {win32::EXIT_CODE_DIVIDE_BY_ZERO, true},
      {win32::EXIT_CODE_TERMINATED, true},
      // Codes a scanner program chooses: a count, or "nothing collected".
      {0, false},
      {1, false},
      {255, false},
      {1000, false},
      {1001, false},
      {0xFFFFFFFF, false},
  };
  for (const auto& c : codes)
    EXPECT_EQ(win32::IsExceptionExitCode(c.code), c.exception) << std::hex << c.code;
}

TEST_F(ProcessTest, UnquotedDrivePathWithBlanksIsResolvedLikeWindows)
{
  const auto folder = root_.Path() / "c" / "Program Files" / "Probe Dir";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(WIN32_TEST_PROBE, folder / "Process Probe.exe");
  win32::ProcessHandle process;
  ASSERT_TRUE(win32::CreateProcess(
      "C:\\Program Files\\Probe Dir\\Process Probe.exe " + Out("args") + " exit:4 a b", process));
  process.Wait(win32::INFINITE);
  uint32_t code = 0;
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(ProbeArguments(Out("args")), (Args{"a", "b"}));
}

TEST_F(ProcessTest, MissingProgramFails)
{
  win32::ProcessHandle process;
  for (const char* line : {"", "\"C:\\nowhere\\x.exe\" a", "C:\\nowhere\\x.exe a b"}) {
    EXPECT_FALSE(win32::CreateProcess(line, process)) << line;
    EXPECT_FALSE(process.Valid());
  }
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_FILE_NOT_FOUND);
  EXPECT_LT(win32::WinExec("C:\\nowhere\\x.exe", 1), 32u);
  EXPECT_EQ(process.Wait(0), win32::WAIT_FAILED);
}

TEST_F(ProcessTest, WinExecReturnsOnceAShortProgramHasEnded)
{
  EXPECT_GT(win32::WinExec(Probe() + " " + Out("args") + " exit:0 z", 1), 31u);
  EXPECT_EQ(ProbeArguments(Out("args")), (Args{"z"}));
}

// Whatever runs below this process is ours at any depth, also a process that left the program's
// group for a session of its own; stopping the program stops it too.
TEST_F(ProcessTest, AProcessBelowThisOneIsOursAlsoInASessionOfItsOwn)
{
  win32::ProcessHandle program;
  ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("s") + " session:20000", program));
  const std::vector<int32_t> ids = ProbeIds(Out("s"), 3);
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_EQ(ids[0], program.Id());
  // The grandchild: neither in the program's group nor a child of this process.
  ASSERT_EQ(getsid(ids[2]), ids[2]);
  ASSERT_NE(getpgid(ids[2]), getpgid(ids[0]));
  for (int32_t id : ids)
    EXPECT_TRUE(win32::StartedByThisProcess(id)) << "process " << id;
  // What started this process is not ours.
  EXPECT_FALSE(win32::StartedByThisProcess(static_cast<int32_t>(getppid())));
  EXPECT_TRUE(program.Terminate());
  for (int32_t id : ids)
    EXPECT_TRUE(Ended(id)) << "process " << id << " still runs";
}

// A process's entry while it runs, once it has ended and waits to be reaped, and once it is gone,
// also when it goes between the opening and the reading of its entry (the table changes while a
// stop reads it).
TEST_F(ProcessTest, AProcessEntryIsReadUntilTheProcessIsGone)
{
  win32::ProcessHandle program;
  ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("e") + " tidy:0", program));
  ASSERT_EQ(ProbeIds(Out("e"), 1).size(), 1u);
  const int32_t id = program.Id();
  std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  ASSERT_TRUE(entry); // its name, "Process Probe.exe", holds a blank
  EXPECT_EQ(entry->pid, id);
  EXPECT_EQ(entry->parent, getpid());
  EXPECT_EQ(entry->group, id);
  EXPECT_FALSE(entry->zombie);
  const bool listed = std::ranges::any_of(
      win32::ProcessTable(), [&](const win32::ProcessEntry& other) { return other.pid == id; });
  EXPECT_TRUE(listed);

  const int stat = ::open(("/proc/" + std::to_string(id) + "/stat").c_str(), O_RDONLY);
  ASSERT_GE(stat, 0);
  ASSERT_EQ(::kill(id, SIGTERM), 0);
  for (int attempt = 0; attempt < 1000 && entry && !entry->zombie; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    entry = win32::ReadProcessEntry(id);
  }
  EXPECT_TRUE(entry && entry->zombie);
  ASSERT_EQ(program.Wait(win32::INFINITE), win32::WAIT_OBJECT_0); // reaped
  EXPECT_FALSE(win32::ReadProcessEntry(id, stat));
  ::close(stat);
  EXPECT_FALSE(win32::ReadProcessEntry(id));
}

// A program asked to stop gets its grace to put its files in order and end on its own before
// anything is killed.
TEST_F(ProcessTest, TerminateLetsAProgramPutItsFilesInOrderFirst)
{
  win32::ProcessHandle program;
  ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("t") + " tidy:200", program));
  ASSERT_EQ(ProbeIds(Out("t"), 1).size(), 1u);
  EXPECT_TRUE(program.Terminate());
  EXPECT_EQ(program.Wait(0), win32::WAIT_OBJECT_0);
  uint32_t code = win32::STILL_ACTIVE;
  ASSERT_TRUE(program.GetExitCode(code));
  EXPECT_EQ(code, 0u) << "killed before it had put its files in order";
  EXPECT_TRUE(std::filesystem::exists(Out("t") + ".tidy"));
}

TEST_F(ProcessTest, FindsAndWaitsForAProgramThatIsNotOurChild)
{
  win32::ProcessHandle starter;
  ASSERT_TRUE(win32::CreateProcess(Probe() + " " + Out("s") + " spawn:1500", starter));
  starter.Wait(win32::INFINITE);
  int32_t pid = 0;
  std::ifstream(Out("s") + ".pid") >> pid;
  ASSERT_GT(pid, 0);

  const auto ids = win32::EnumProcesses();
  EXPECT_NE(std::find(ids.begin(), ids.end(), pid), ids.end());
  EXPECT_EQ(win32::ProcessImageName(pid), "Process Probe.exe");
  EXPECT_EQ(win32::ProcessImageName(-5), "");

  win32::ProcessHandle process = win32::OpenProcess(pid);
  ASSERT_TRUE(process.Valid());
  EXPECT_EQ(process.Wait(10), win32::WAIT_TIMEOUT);
  EXPECT_EQ(process.Wait(10000), win32::WAIT_OBJECT_0);
  uint32_t code = 0;
  EXPECT_FALSE(process.GetExitCode(code)); // not ours: the code is its parent's to read
  EXPECT_FALSE(win32::OpenProcess(0).Valid());
}

} // namespace
