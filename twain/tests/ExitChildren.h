#pragma once

// Test processes that exit: a test runs its own program again as a child with a mode, the child
// plays an application that ends its process at some moment of its work with the source, and the
// parent checks that the process ended at once, with status 0 and no sanitizer report. Shared by
// the tests of the source's life and of its exit.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/RunProgram.h"
#include "testing/TwainHarness.h"
#include "testing/Within.h"

namespace velor::twain::testing {

// ---- The child's side ---------------------------------------------------------------------

// The scripted plug-in under the name of a plate-scanner plug-in that the source loads, in the
// plug-in folder of the harness's system root.
void InstallScriptedPlugin(const TwainHarness& harness, const std::string& script);
// Grey images for the staged source's next acquisition.
void StageGreyImages(TwainHarness& harness, int count);
// An application that opened the manager and the source, takes the messages by callback and
// asked for native transfers; the child ends with status 3 when any step fails.
TwainHarness::Application& OpenForNativeTransfersOrEnd(TwainHarness& harness);
// A plate scanner's plug-in with its simulated scanner program ("merovale" or "vistascan"),
// whose scan takes a moment and yields one small intraoral plate.
void InstallScanner(const TwainHarness& harness, const std::string& device);
// Whether a program of that name, started by this process, runs, and has run for less than
// `youngest` seconds.
bool ChildProgramRuns(const std::string& name, double youngest = 1e9);
bool LogHolds(const std::filesystem::path& log, const std::string& text);
// Whether a module of that file name is mapped into this process (from the moment its loading
// maps it, before its statics are made).
bool ModuleMapped(const std::string& fileName);

// Waits until the condition holds; ends the process when it does not come.
template <typename Reached>
void AwaitScan(Reached reached)
{
  if (!velor::testing::Within(std::chrono::seconds(60), reached))
    std::_Exit(5);
}

// Where a child marks the moments of its exit for the parent, in its folder (TMPDIR): "exit"
// when it calls exit(), "handled" when the last exit handler of its modules has run.
void MarkExit(const std::string& moment);
// Marks the exit and calls exit(0).
[[noreturn]] void ExitMarked();

// What a child does, chosen by the part of its mode before the first '/': each test file
// registers its own kinds (at static initialisation).
using ChildBody = void (*)(const std::string& mode);
bool RegisterChildBody(const std::string& kind, ChildBody body);

// ---- The parent's side --------------------------------------------------------------------

struct ChildRun
{
  velor::testing::ProgramResult result;
  // From the exit the child marked to the end of its exit handlers, and to the end of its
  // process; negative when it marked none.
  std::chrono::duration<double> handled{-1};
  std::chrono::duration<double> gone{-1};
};

// Whether the child's sanitizer looks for leaks once its exit handlers have run. Off for a child
// that exits on a thread of its own after modules with thread-local data were loaded on another:
// the leak checker then reads that thread's dynamic thread-local blocks wrongly and dies ("Tracer
// caught signal 11"), whatever the program did.
enum class LeakCheck
{
  On,
  Off
};

// Runs this program as a child with the mode, in the folder childTemp (its TMPDIR), and watches
// for the end of its process once it has marked its exit.
ChildRun RunChild(const std::filesystem::path& childTemp, const std::string& mode,
                  LeakCheck leaks = LeakCheck::On);

// That the child ended promptly and cleanly (a hang check): exit status 0 (no sanitizer report),
// its exit handlers run within kHandledWithin of its exit, and the process gone within
// kGoneWithin (the sanitizers' leak check comes between, slow on a loaded machine). On a quiet
// machine the handlers take well under a second; a file the writer has under way is finished
// first, which under the sanitizers on an overloaded machine took just over two seconds, so the
// bound leaves room for that while an exit that waits out the gate's ten-second limit still fails.
constexpr auto kHandledWithin = std::chrono::seconds(5);
constexpr auto kGoneWithin = std::chrono::seconds(10);
void ExpectEndedCleanly(const ChildRun& child, const std::string& name);

// Runs a child for each mode, a few at a time (each spends most of its life loading modules),
// each in a folder of its own below the given one; once a child has ended, `check` looks at its
// folder, which then goes (a process that exits leaves its harness's folder behind).
template <typename Check>
void RunChildren(const std::filesystem::path& temp, const std::vector<std::string>& modes,
                 Check check, LeakCheck leaks = LeakCheck::On)
{
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < modes.size(); first += kAtOnce) {
    std::vector<std::pair<std::filesystem::path, std::future<ChildRun>>> children;
    for (size_t run = first; run < std::min(first + kAtOnce, modes.size()); ++run) {
      const std::string mode = modes[run];
      std::string folder = mode + "-" + std::to_string(run);
      for (char& c : folder)
        if (c == '/')
          c = '_';
      const std::filesystem::path childTemp = temp / folder;
      std::filesystem::create_directories(childTemp);
      children.emplace_back(childTemp, std::async(std::launch::async, [childTemp, mode, leaks] {
                              return RunChild(childTemp, mode, leaks);
                            }));
    }
    for (auto& [childTemp, future] : children) {
      const ChildRun child = future.get();
      ExpectEndedCleanly(child, childTemp.filename().string());
      check(childTemp);
      std::error_code error;
      std::filesystem::remove_all(childTemp, error);
    }
  }
}

} // namespace velor::twain::testing
