// The exit gate in a process of its own (this program again, which links the gate like every
// module): what the exit waits for, what it does not, and what it refuses once it has begun.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ExitGate.h"
#include "testing/RunProgram.h"

namespace exit_gate_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "VELOR_TEST_EXIT_GATE_CHILD";

// Where the child writes what happened, line by line.
fs::path NotesOf(const fs::path& folder)
{
  return folder / "notes";
}

void Note(const std::string& text)
{
  std::ofstream(NotesOf(fs::temp_directory_path()), std::ios::app) << text << "\n" << std::flush;
}

[[noreturn]] void StayForever()
{
  for (;;)
    ::pause();
}

// Made last, so destroyed among the first exit handlers, after the gate: the handlers run, and a
// call begun now is refused.
struct NotesAtExit
{
  ~NotesAtExit()
  {
    Note("exit handlers");
    std::thread([] {
      win32::ExitGate::Stint late;
      Note(late.Refused() ? "late call refused" : "late call taken");
    }).join();
  }
};

// The child: threads in the given situation, then exit() on the main thread once they are in
// it.
void RunChild(const std::string& situation)
{
  std::atomic<int> ready{0};
  const auto work = [&ready](int ms) {
    win32::ExitGate::Work working;
    ++ready;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    Note("work done");
  };
  if (situation == "work" || situation == "away-outside-work") {
    std::thread(work, 300).detach();
  }
  if (situation == "away-outside-work") {
    // Steps away from nothing: the exit must still wait for the other thread's work.
    std::thread([&ready] {
      win32::ExitGate::Away away;
      ++ready;
      StayForever();
    }).detach();
  }
  if (situation == "away-inside-work") {
    // Work that waits for something outside the module, for good: not waited for.
    std::thread([&ready] {
      win32::ExitGate::Work working;
      win32::ExitGate::Away away;
      ++ready;
      StayForever();
    }).detach();
  }
  if (situation == "stint") {
    // A call under way is waited for, and a call begun once the exit has begun is refused.
    std::thread([&ready] {
      win32::ExitGate::Stint call;
      ++ready;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Note(call.Refused() ? "call refused" : "call done");
    }).detach();
  }
  const int expected = situation == "away-outside-work" ? 2 : 1;
  while (ready < expected)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A static's destructor, as the module's own statics are registered (a sanitizer may run
  // handlers registered through atexit in an order of its own).
  static NotesAtExit notes;
  std::exit(0);
}

class ExitGateChild : public ::testing::Test
{
public:
  explicit ExitGateChild(std::string situation) : situation_(std::move(situation)) {}
  void TestBody() override { RunChild(situation_); }

private:
  std::string situation_;
};

[[maybe_unused]] const bool theChildRegistered = [] {
  if (const char* situation = std::getenv(kChildVariable)) {
    ::testing::RegisterTest(
        "ExitGateChild", "Situation", nullptr, nullptr, __FILE__, __LINE__,
        [run = std::string(situation)]() -> ::testing::Test* { return new ExitGateChild(run); });
  }
  return true;
}();

struct GateCase
{
  const char* situation;
  std::vector<std::string> notes;
};

TEST(ExitGate, WaitsForWorkAndCallsUnderWayButNotForWhatStepsAway)
{
  const GateCase cases[] = {
      {"work", {"work done", "exit handlers", "late call refused"}},
      {"away-outside-work", {"work done", "exit handlers", "late call refused"}},
      {"away-inside-work", {"exit handlers", "late call refused"}},
      {"stint", {"call done", "exit handlers", "late call refused"}},
  };
  const fs::path temp = fs::temp_directory_path() / ("velor-exit-gate-" + std::to_string(getpid()));
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.situation);
    const fs::path folder = temp / c.situation;
    fs::create_directories(folder);
    velor::testing::ProgramOptions options;
    options.timeout = std::chrono::seconds(60);
    const auto started = std::chrono::steady_clock::now();
    const velor::testing::ProgramResult result = velor::testing::RunProgram(
        {"/usr/bin/env", "TMPDIR=" + folder.string(),
         std::string(kChildVariable) + "=" + c.situation,
         fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=ExitGateChild.*"},
        options);
    EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0)
        << "exit code " << result.exitCode << "\n"
        << result.output;
    // The gate's own limit is ten seconds: a wait for what stepped away would reach it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    std::vector<std::string> notes;
    std::ifstream in(NotesOf(folder));
    for (std::string line; std::getline(in, line);)
      notes.push_back(line);
    EXPECT_EQ(notes, c.notes);
  }
  std::error_code error;
  fs::remove_all(temp, error);
}

} // namespace
} // namespace exit_gate_test
