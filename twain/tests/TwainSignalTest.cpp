// A signal sent to the application's process is the application's: its handler runs on one of the
// application's own threads, never on a thread of the source or of a plug-in (which block the
// asynchronous signals), and a handler that calls exit() ends the process with its status, at
// any moment of a scan on every scanner road.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"
#include "platform/win32/Process.h"
#include "testing/TwainHarness.h"
#include "twain/tests/ExitChildren.h"

namespace twain_signal_test {
namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;

// The status the application's handler exits with.
constexpr int kHandlerStatus = 42;

fs::path HandledOnFile(const fs::path& childTemp)
{
  return childTemp / "handled-on";
}

// An application's handler as many are written (exit() is not safe in a handler, yet common).
void ExitFromTheHandler(int)
{
  // The application's only thread that takes the signal is its main thread.
  std::ofstream(HandledOnFile(fs::temp_directory_path()))
      << (::gettid() == ::getpid() ? "application" : "another thread") << "\n";
  MarkExit("exit");
  std::exit(kHandlerStatus);
}

// A scanner program installed in this child's system root runs (the VistaScan program hands over
// to a configuration program and ends at once).
bool ScannerProgramRuns(const fs::path& root, const std::string& name)
{
  for (const int32_t id : win32::EnumProcesses()) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
    if (!error && program.filename() == name && program.string().rfind(root.string() + "/", 0) == 0)
      return true;
  }
  return false;
}

// The scanner program of the installed road takes seconds rather than a moment, so that a busy
// machine sees it run.
void SlowTheScannerProgram(const TwainHarness& harness)
{
  for (const auto& entry : fs::recursive_directory_iterator(harness.Folder() / "root")) {
    if (entry.path().filename() != "scenario.ini")
      continue;
    std::string text;
    {
      std::ifstream in(entry.path());
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t delay = text.find("Delay=");
    if (delay == std::string::npos)
      std::_Exit(4);
    text.replace(delay, text.find('\n', delay) - delay, "Delay=3000");
    std::ofstream(entry.path()) << text;
  }
}

// "signal/<road>@<moment>": a scan on the road (merovale, vistascan, or hung: a plug-in whose
// scan never ends), and SIGTERM sent to the process <moment> ms after MSG_ENABLEDS returned, or
// once the scanner program runs (the hung plug-in: once its scan has begun) ("program").
void RunSignalCase(const std::string& mode)
{
  const std::string given = mode.substr(mode.find('/') + 1);
  const size_t at = given.find('@');
  const std::string road = given.substr(0, at);
  const std::string moment = given.substr(at + 1);

  struct sigaction action = {};
  action.sa_handler = &ExitFromTheHandler;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);

  TwainHarness harness(VELOR_TWAIN_SOURCE);
  if (road == "hung")
    InstallScriptedPlugin(harness, "wait 600000\n");
  else
    InstallScanner(harness, road);
  if (road != "hung")
    SlowTheScannerProgram(harness);
  TwainHarness::Application& application = OpenForNativeTransfersOrEnd(harness);
  harness.ReleaseSourceModule();
  if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
    std::_Exit(3);

  // The application's thread holds SIGTERM back while the signal comes, as an application may
  // around work of its own: the kernel then gives it to any other thread that takes it, and only
  // the source's and the plug-ins' threads run besides. It lets the signal through a moment later.
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
  const fs::path root = harness.Folder() / "root";
  if (moment != "program") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(moment)));
  } else if (road == "hung") {
    AwaitScan([&] {
      return LogHolds(root / "Program Files" / "Common Files" / "Solvex" / "Acquisition" /
                          "Px5120Plugin.log",
                      "Acquire ");
    });
  } else {
    AwaitScan([&] {
      return ScannerProgramRuns(root, road == "merovale" ? "Scanner_interface.exe"
                                                         : "VistaScanConfig.exe");
    });
  }
  ::kill(::getpid(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
  for (;;)
    ::pause();
}

[[maybe_unused]] const bool theChildBody = RegisterChildBody("signal", &RunSignalCase);

std::vector<std::string> SignalCases()
{
  std::vector<std::string> cases;
  for (const std::string road : {"merovale", "vistascan", "hung"})
    for (const std::string moment : {"0", "5", "10", "program"})
      cases.push_back("signal/" + road + "@" + moment);
  return cases;
}

TEST(TwainSignal, AHandlerThatExitsRunsOnTheApplicationsThreadAndEndsTheProcessWithItsStatus)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-signal-" + std::to_string(getpid()));
  const std::vector<std::string> cases = SignalCases();
  // The handler is the application's and calls what a handler should not (exit() and a file
  // write), as many do: the children's ThreadSanitizer leaves that unreported.
  const char* tsanOptions = std::getenv("TSAN_OPTIONS");
  ::setenv("TSAN_OPTIONS",
           (std::string(tsanOptions ? tsanOptions : "") + ":report_signal_unsafe=0").c_str(), 1);
  // A few at a time: each spends most of its life loading modules.
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < cases.size(); first += kAtOnce) {
    std::vector<std::pair<fs::path, std::future<ChildRun>>> children;
    for (size_t run = first; run < std::min(first + kAtOnce, cases.size()); ++run) {
      std::string folder = cases[run];
      std::replace(folder.begin(), folder.end(), '/', '_');
      const fs::path childTemp = temp / folder;
      fs::create_directories(childTemp);
      children.emplace_back(childTemp,
                            std::async(std::launch::async, [childTemp, mode = cases[run]] {
                              // It exits while the scan's threads run (see LeakCheck).
                              return RunChild(childTemp, mode, LeakCheck::Off);
                            }));
    }
    for (auto& [childTemp, future] : children) {
      const ChildRun child = future.get();
      const std::string name = childTemp.filename().string();
      const velor::testing::ProgramResult& result = child.result;
      EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == kHandlerStatus)
          << name << ": exit code " << result.exitCode << "\n"
          << result.output;
      std::string handledOn;
      std::getline(std::ifstream(HandledOnFile(childTemp)), handledOn);
      EXPECT_EQ(handledOn, "application") << name;
      EXPECT_GE(child.handled.count(), 0.0) << name << ": no exit marked";
      EXPECT_LT(child.handled, kHandledWithin)
          << name << ": the exit handlers took " << child.handled.count() << " s";
      EXPECT_LT(child.gone, kHandledWithin)
          << name << ": the exit took " << child.gone.count() << " s";
      std::error_code error;
      fs::remove_all(childTemp, error);
    }
  }
  std::error_code error;
  fs::remove_all(temp, error);
}

} // namespace
} // namespace twain_signal_test
