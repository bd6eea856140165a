// The exit gate in a process of its own (this program again, which links the gate like every
// module): what the exit waits for, what it does not, and what it refuses once it has begun.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ExitGate.h"
#include "platform/win32/ExitGateTestHooks.h"
#include "testing/ChildTest.h"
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

bool Noted(const std::string& text)
{
  std::ifstream in(NotesOf(fs::temp_directory_path()));
  for (std::string line; std::getline(in, line);)
    if (line == text)
      return true;
  return false;
}

[[noreturn]] void StayForever()
{
  for (;;)
    ::pause();
}

// Made last, so destroyed among the first exit handlers, after the gate: the handlers run, and a
// call begun now is refused, telling its caller why (ESHUTDOWN).
struct NotesAtExit
{
  ~NotesAtExit()
  {
    Note("exit handlers");
    std::thread([] {
      errno = 0;
      win32::ExitGate::Stint late;
      const int error = errno;
      if (!late.Refused())
        Note("late call taken");
      else
        Note(error == ESHUTDOWN ? "late call refused"
                                : "late call refused with errno " + std::to_string(error));
    }).join();
  }
};

// Made before the notes, so destroyed after them: the process lingers at its end, long enough
// for a thread that should have stopped to note that it went on.
struct LingerAtExit
{
  ~LingerAtExit() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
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
  if (situation == "away-comes-back") {
    // Work waiting for another module, which comes back once the exit has begun: it stops there.
    std::thread([&ready] {
      win32::ExitGate::Work working;
      {
        win32::ExitGate::Away away;
        ++ready;
        while (!win32::ExitGate::Closing())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      Note("work went on after the exit began");
    }).detach();
  }
  if (situation == "promised") {
    // Work promised to a thread that is slow to start: the exit waits until the thread has
    // reached it, and it stops there.
    win32::ExitGate::Promise();
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      Note("thread reached its work");
      win32::ExitGate::Work working{win32::ExitGate::Promised{}};
      Note("work went on after the exit began");
    }).detach();
  }
  if (situation == "stuck") {
    // Work that never reaches a checkpoint: the exit gives up waiting for it.
    win32::SetLongestExitWaitForTesting(std::chrono::milliseconds(300));
    std::thread([&ready] {
      win32::ExitGate::Work working;
      ++ready;
      StayForever();
    }).detach();
  }
  if (situation == "loading") {
    // A module whose loading is under way on another thread: the exit lets it finish first.
    std::thread([] { ::dlopen(WIN32_TEST_SLOW_MODULE, RTLD_NOW | RTLD_LOCAL); }).detach();
    while (!Noted("module loading"))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int expected = situation == "away-outside-work"                    ? 2
                       : situation == "promised" || situation == "loading" ? 0
                                                                           : 1;
  while (ready < expected)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (situation == "away-comes-back" || situation == "promised")
    static LingerAtExit linger;
  // A static's destructor, as the module's own statics are registered (a sanitizer may run
  // handlers registered through atexit in an order of its own).
  static NotesAtExit notes;
  std::exit(0);
}

[[maybe_unused]] const bool theChildRegistered =
    velor::testing::RegisterChildTest(kChildVariable, "ExitGateChild", "Situation", &RunChild);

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
      {"away-comes-back", {"exit handlers", "late call refused"}},
      {"promised", {"thread reached its work", "exit handlers", "late call refused"}},
      {"stuck", {"exit handlers", "late call refused"}},
      {"loading", {"module loading", "module loaded", "exit handlers", "late call refused"}},
  };
  const fs::path temp = fs::temp_directory_path() / ("velor-exit-gate-" + std::to_string(getpid()));
  struct ChildEnd
  {
    velor::testing::ProgramResult result;
    std::chrono::steady_clock::duration took;
  };
  // All at once: each child spends most of its life starting.
  std::vector<std::future<ChildEnd>> children;
  for (const GateCase& c : cases) {
    const fs::path folder = temp / c.situation;
    fs::create_directories(folder);
    children.push_back(std::async(std::launch::async, [folder, situation = c.situation] {
      velor::testing::ProgramOptions options;
      // An exit that never gives up waiting shows as a child that does not end.
      options.timeout = std::chrono::seconds(20);
      const auto started = std::chrono::steady_clock::now();
      ChildEnd end;
      end.result = velor::testing::RunProgram({"/usr/bin/env", "TMPDIR=" + folder.string(),
                                               std::string(kChildVariable) + "=" + situation,
                                               fs::read_symlink("/proc/self/exe").string(),
                                               "--gtest_filter=ExitGateChild.*"},
                                              options);
      end.took = std::chrono::steady_clock::now() - started;
      return end;
    }));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    const GateCase& c = cases[i];
    SCOPED_TRACE(c.situation);
    const ChildEnd end = children[i].get();
    EXPECT_TRUE(end.result.started && !end.result.timedOut && end.result.exitCode == 0)
        << "exit code " << end.result.exitCode << "\n"
        << end.result.output;
    // The gate's own limit is ten seconds: a wait for what stepped away would reach it.
    EXPECT_LT(end.took, std::chrono::seconds(8));
    std::vector<std::string> notes;
    std::ifstream in(NotesOf(temp / c.situation));
    for (std::string line; std::getline(in, line);)
      notes.push_back(line);
    EXPECT_EQ(notes, c.notes);
  }
  std::error_code error;
  fs::remove_all(temp, error);
}

} // namespace
} // namespace exit_gate_test
