// The source is a guest in the application's process, which may end at any moment and on any
// thread: from its own clean-up at exit (an exit handler, or a global object's destructor, made
// before the manager was loaded, so that it runs after the source's exit handlers) that resets,
// disables and closes the source and the manager; while its callback waits for the thread that
// exits; or on a second thread while the first is inside a triplet. Each row's process ends
// within a few seconds with exit status 0 and no sanitizer report, and every triplet of the
// clean-up is answered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"
#include "testing/TwainHarness.h"
#include "twain/tests/ExitChildren.h"

namespace twain_exit_test {
namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;

// ---- The application's clean-up at exit --------------------------------------------------

// What the clean-up talks to; set once the source is open.
TwainHarness* theHarness = nullptr;
TwainHarness::Application* theApplication = nullptr;

// The calls the scripted plug-in logged so far.
size_t PluginCalls(const TwainHarness& harness)
{
  std::ifstream log(harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" /
                    "Acquisition" / "Px5120Plugin.log");
  size_t lines = 0;
  for (std::string line; std::getline(log, line);)
    ++lines;
  return lines;
}

// Resets the transfers (state 6), disables the source, tries to enable it again, closes it,
// closes and unloads the manager, as an application's clean-up does, and writes each answer
// beside the child's marks, with the plug-in calls made meanwhile: the exit has begun, so the
// source answers from its state and calls no plug-in.
void CleanUpTwain()
{
  if (theHarness == nullptr)
    return;
  TwainHarness& harness = *theHarness;
  TwainHarness::Application& application = *theApplication;
  const size_t pluginCalls = PluginCalls(harness);
  std::ofstream answers(fs::temp_directory_path() / "clean-up-answers");
  TW_PENDINGXFERS pending{};
  answers << "RESET "
          << harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) << "\n";
  answers << "DISABLEDS " << harness.Disable(application) << "\n";
  answers << "ENABLEDS " << harness.EnableOnly(application, false) << " "
          << harness.SourceStatus(application) << "\n";
  answers << "CLOSEDS " << harness.CloseSource(application) << "\n";
  answers << "CLOSEDSM " << harness.CloseManager(application) << "\n" << std::flush;
  harness.UnloadManager();
  answers << "PLUGIN " << PluginCalls(harness) - pluginCalls << "\n";
  answers << "done\n";
}

struct CleanUpAtDestruction
{
  ~CleanUpAtDestruction() { CleanUpTwain(); }
};

// The clean-up, registered before the manager is loaded.
void RegisterCleanUp(const std::string& how)
{
  if (how == "atexit") {
    std::atexit(&CleanUpTwain);
  } else {
    static CleanUpAtDestruction cleanUp;
  }
}

// ---- An enable that meets the exit right after its loading ---------------------------------

std::atomic<bool> theEnableAnswered{false};

// Registered before the modules load, so it runs after their exit handlers: the enable's answer
// is written before the process ends (the exit waited for the enable itself).
void AwaitEnableAnswer()
{
  velor::testing::Within(std::chrono::seconds(5), [] { return theEnableAnswered.load(); });
}

// ---- The children --------------------------------------------------------------------------

// On another thread: exit after the given time.
void ExitLater(int afterMs)
{
  std::thread([afterMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    ExitMarked();
  }).detach();
}

[[noreturn]] void StayUntilTheExit()
{
  for (;;)
    ::pause();
}

// "exit/<case>@<ms>", the cases:
//   atexit|global-<open|scan|hung|waiting>: the clean-up at exit of that kind, the exit in state
//     4, <ms> into a Merovale scan, during a scan that never ends, or with images waiting;
//   callback: the callback hands MSG_XFERREADY to the main thread and waits for it, which exits;
//   enable-<merovale|vistascan>: a second thread exits <ms> after the main thread entered
//     MSG_ENABLEDS;
//   disable|close: a second thread exits <ms> after the main thread entered MSG_DISABLEDS or
//     MSG_CLOSEDS during a scan that never ends;
//   transfer: a second thread exits <ms> after the main thread began to transfer images;
//   loaded: a second thread exits once MSG_ENABLEDS has loaded the plug-ins, before it starts
//     the scan; the main thread writes the answer.
void RunExitCase(const std::string& mode)
{
  const std::string given = mode.substr(mode.find('/') + 1);
  const size_t at = given.find('@');
  const std::string name = given.substr(0, at);
  const int ms = at == std::string::npos ? 0 : std::stoi(given.substr(at + 1));
  const size_t dash = name.find('-');
  const std::string kind = name.substr(0, dash);
  const std::string road = dash == std::string::npos ? "" : name.substr(dash + 1);

  const bool cleanUp = kind == "atexit" || kind == "global";
  if (cleanUp)
    RegisterCleanUp(kind);
  const bool staged = road == "waiting" || kind == "callback" || kind == "transfer";
  if (kind == "loaded")
    std::atexit(&AwaitEnableAnswer);
  TwainHarness harness(staged             ? VELOR_TWAIN_STAGED_SOURCE
                       : kind == "loaded" ? VELOR_TWAIN_SOURCE_PROBE
                                          : VELOR_TWAIN_SOURCE);
  if (road == "scan" || road == "merovale")
    InstallScanner(harness, "merovale");
  else if (road == "vistascan")
    InstallScanner(harness, "vistascan");
  else if (road == "hung")
    // The channel reports its sensor enabled, so that a stop would reach the plug-in.
    InstallScriptedPlugin(harness, "sensor 0\nevent 0x10810000 3\nwait 600000\n");
  else if (kind == "disable" || kind == "close" || kind == "loaded")
    InstallScriptedPlugin(harness, "wait 600000\n");
  else if (staged)
    StageGreyImages(harness, 3);
  TwainHarness::Application& application = OpenForNativeTransfersOrEnd(harness);
  if (kind == "loaded") {
    auto exitOnceLoaded =
        reinterpret_cast<void (*)(void (*)())>(harness.SourceSymbol("TestExitOnceLoaded"));
    if (exitOnceLoaded == nullptr)
      std::_Exit(3);
    exitOnceLoaded(&ExitMarked);
  }
  // As in an application's process, only the manager holds the source from here on.
  harness.ReleaseSourceModule();
  theHarness = &harness;
  theApplication = &application;

  if (cleanUp) {
    if (road == "open")
      ExitMarked();
    if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
      std::_Exit(3);
    if (road == "waiting") {
      if (harness.WaitForMessage(application, 0) != MSG_XFERREADY)
        std::_Exit(5);
    } else if (road == "hung") {
      const fs::path log = harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" /
                           "Acquisition" / "Px5120Plugin.log";
      // Inside its wait: past the sensor report, where the exit stops the plug-in.
      AwaitScan([&] { return LogHolds(log, "Waits "); });
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    ExitMarked();
  }

  if (kind == "callback") {
    // The callback (on the source's thread) asks the main thread to transfer and waits for it
    // far longer than the test may take; the main thread exits instead.
    std::mutex lock;
    std::condition_variable changed;
    bool handedOver = false;
    harness.OnMessage(application, [&](TW_UINT16 message) {
      if (message != MSG_XFERREADY)
        return;
      std::unique_lock<std::mutex> guard(lock);
      handedOver = true;
      changed.notify_all();
      changed.wait_for(guard, std::chrono::seconds(100), [] { return false; });
    });
    if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
      std::_Exit(3);
    std::unique_lock<std::mutex> guard(lock);
    if (!changed.wait_for(guard, std::chrono::seconds(60), [&] { return handedOver; }))
      std::_Exit(5);
    ExitMarked();
  }

  if (kind == "enable") {
    ExitLater(ms);
    harness.EnableOnly(application, false);
    StayUntilTheExit();
  }

  if (kind == "loaded") {
    const TW_UINT16 result = harness.EnableOnly(application, false);
    const int status = harness.SourceStatus(application);
    std::ofstream(fs::temp_directory_path() / "enable-answer")
        << "ENABLEDS " << result << " " << status << "\n";
    theEnableAnswered = true;
    StayUntilTheExit();
  }

  if (kind == "disable" || kind == "close") {
    if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
      std::_Exit(3);
    const fs::path log = harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" /
                         "Acquisition" / "Px5120Plugin.log";
    AwaitScan([&] { return LogHolds(log, "Acquire "); });
    ExitLater(ms);
    if (kind == "disable")
      harness.Disable(application);
    else
      harness.CloseSource(application);
    StayUntilTheExit();
  }

  if (kind == "transfer") {
    if (harness.EnableOnly(application, false) != TWRC_SUCCESS ||
        harness.WaitForMessage(application, 0) != MSG_XFERREADY)
      std::_Exit(3);
    ExitLater(ms);
    for (;;) {
      TW_IMAGEINFO info{};
      harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
      TW_HANDLE bitmap = nullptr;
      harness.Call(application, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
      harness.FreeHandle(bitmap);
      TW_PENDINGXFERS pending{};
      harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      if (pending.Count == 0)
        StayUntilTheExit();
    }
  }
  std::_Exit(6);
}

[[maybe_unused]] const bool theChildBody = RegisterChildBody("exit", &RunExitCase);

// ---- The table -----------------------------------------------------------------------------

// The exits on the main thread: the clean-up at exit, and the callback waiting for it.
std::vector<std::string> MainThreadExits()
{
  std::vector<std::string> cases;
  for (const std::string kind : {"atexit", "global"}) {
    cases.push_back("exit/" + kind + "-open");
    for (const int ms : {0, 100, 250})
      cases.push_back("exit/" + kind + "-scan@" + std::to_string(ms));
    cases.push_back("exit/" + kind + "-hung");
    cases.push_back("exit/" + kind + "-waiting");
  }
  cases.push_back("exit/callback");
  cases.push_back("exit/callback");
  return cases;
}

// The exits on a second thread while the main thread is inside a triplet.
std::vector<std::string> SecondThreadExits()
{
  std::vector<std::string> cases;
  // The first 50 ms of MSG_ENABLEDS, which loads the plug-in and the access library.
  for (const std::string road : {"merovale", "vistascan"})
    for (int ms = 0; ms < 50; ms += 5)
      cases.push_back("exit/enable-" + road + "@" + std::to_string(ms));
  for (const std::string kind : {"disable", "close"})
    for (const int ms : {0, 20, 100})
      cases.push_back("exit/" + kind + "@" + std::to_string(ms));
  for (const int ms : {0, 2, 10})
    cases.push_back("exit/transfer@" + std::to_string(ms));
  return cases;
}

TEST(TwainExit, EveryExitEndsTheProcessAtOnceAndCleanly)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-exit-" + std::to_string(getpid()));
  RunChildren(
      temp, SecondThreadExits(), [](const fs::path&) {}, LeakCheck::Off);
  // The enable that meets the exit once it has loaded the plug-ins refuses to start the scan.
  RunChildren(
      temp, {"exit/loaded", "exit/loaded"},
      [](const fs::path& child) {
        std::ifstream in(child / "enable-answer");
        std::string answer;
        std::getline(in, answer);
        EXPECT_EQ(answer,
                  "ENABLEDS " + std::to_string(TWRC_FAILURE) + " " + std::to_string(TWCC_BUMMER));
      },
      LeakCheck::Off);
  RunChildren(temp, MainThreadExits(), [](const fs::path& child) {
    // The clean-up, where there was one, ran to its end and each of its triplets was answered.
    const std::string name = child.filename().string();
    if (name.find("atexit") == std::string::npos && name.find("global") == std::string::npos)
      return;
    std::ifstream in(child / "clean-up-answers");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u) << name;
    EXPECT_EQ(lines.back(), "done") << name;
    // The transfers are reset only in state 6 (a Merovale scan may be over by the exit); the
    // source is disabled and closed, and the manager closed, in every state.
    if (name.find("waiting") != std::string::npos) {
      EXPECT_EQ(lines[0], "RESET " + std::to_string(TWRC_SUCCESS)) << name;
    } else if (name.find("scan") == std::string::npos) {
      EXPECT_EQ(lines[0], "RESET " + std::to_string(TWRC_FAILURE)) << name;
    }
    EXPECT_EQ(lines[1],
              "DISABLEDS " + std::to_string(name.find("open") != std::string::npos ? TWRC_FAILURE
                                                                                   : TWRC_SUCCESS))
        << name;
    // No acquisition starts once the exit has begun.
    EXPECT_EQ(lines[2],
              "ENABLEDS " + std::to_string(TWRC_FAILURE) + " " + std::to_string(TWCC_BUMMER))
        << name;
    EXPECT_EQ(lines[3], "CLOSEDS " + std::to_string(TWRC_SUCCESS)) << name;
    EXPECT_EQ(lines[4], "CLOSEDSM " + std::to_string(TWRC_SUCCESS)) << name;
    // Nor is any plug-in called (the scripted one of the endless scan logs every call).
    EXPECT_EQ(lines[5], "PLUGIN 0") << name;
  });
  std::error_code error;
  fs::remove_all(temp, error);
}

} // namespace
} // namespace twain_exit_test
