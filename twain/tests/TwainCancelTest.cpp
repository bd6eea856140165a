// An application that gives up a scan or waits while the source scans: MSG_DISABLEDS and
// MSG_CLOSEDS during a scan whose scanner program hangs stop the program and return soon; an exit
// while another application thread waits in them ends the process; and a callback that waits for
// the application's main thread, which transfers and disables meanwhile, does not lock the two.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ProcessEntry.h"
#include "testing/ChildTest.h"
#include "testing/RunProgram.h"
#include "testing/TwainHarness.h"
#include "testing/Within.h"
#include "twain/tests/MerovaleRoad.h"

namespace twain_cancel_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velor::twain::testing;

constexpr const char* kChildVariable = "VELOR_TEST_CANCEL_CHILD";

// Whether the process runs: listed, and not a zombie waiting for its parent.
bool Runs(pid_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return entry && !entry->zombie;
}

// Whether a thread of this process is blocked in a futex wait (x86-64 system call 202).
bool WaitsInFutex(pid_t thread)
{
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::string call;
  in >> call;
  return call == "202";
}

using velor::testing::Within;

// ---- MSG_DISABLEDS and MSG_CLOSEDS during a scan whose program hangs -----------------------

constexpr const char* kHungScan = velor::twain::testing::kHungMerovaleScan;
// The scan after it: a plate of another size, so that it cannot be mistaken for the first one.
constexpr const char* kNextScan = "[Scenario]\nImages=1\n[Image1]\nKind=intraoral\n"
                                  "Width=44\nHeight=52\nBits=12\n";

struct GiveUpCase
{
  const char* name;
  TW_UINT16 message;
};

TEST(TwainCancel, DisableOrCloseDuringAHungScanStopsTheProgramAndReturnsSoon)
{
  const GiveUpCase cases[] = {{"MSG_DISABLEDS", MSG_DISABLEDS}, {"MSG_CLOSEDS", MSG_CLOSEDS}};
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_SOURCE);
    ASSERT_NO_FATAL_FAILURE(InstallMerovale(harness, kHungScan));
    TwainHarness::Application& application = harness.OpenedApplication();
    ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
    ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
    // The program has written its plate and hangs.
    std::vector<pid_t> programs;
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
      programs = ScannerProcesses(harness);
      return programs.size() == 2;
    }));
    const std::vector<fs::path> plates = FilesNamed(harness.Folder() / "root", "cr.raw");
    ASSERT_EQ(plates.size(), 1u);

    const auto start = Clock::now();
    auto giveUp = std::async(std::launch::async, [&] {
      return c.message == MSG_DISABLEDS ? harness.Disable(application)
                                        : harness.CloseSource(application);
    });
    // A source that waits for the program is let go after a while, so that the test ends.
    if (giveUp.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      for (const pid_t id : programs)
        ::kill(id, SIGKILL);
    }
    EXPECT_EQ(giveUp.get(), TWRC_SUCCESS);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // About a second of grace for the program, then the kill; generous for a loaded machine.
    EXPECT_LT(took, 10000) << "the application waited for the scanner program";
    for (const pid_t id : programs)
      EXPECT_TRUE(Within(std::chrono::seconds(2), [&] { return !Runs(id); })) << "pid " << id;
    // Given up: no message, nothing pending, and the plate stays where the program wrote it.
    EXPECT_TRUE(harness.MessagesFor(application).empty());
    EXPECT_TRUE(fs::exists(plates.front()));

    // The next acquisition is a whole one, of its own plate alone (the kept plate is put aside
    // as after any failed scan).
    ASSERT_NO_FATAL_FAILURE(LayOutMerovale(harness, kNextScan));
    if (c.message == MSG_CLOSEDS) {
      ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
      ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
    }
    ASSERT_EQ(harness.Enable(application, false), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_EQ(harness.PendingCount(application), 1);
    TW_IMAGEINFO info{};
    EXPECT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 44);
    EXPECT_EQ(info.ImageLength, 52);
    EXPECT_EQ(FilesNamed(harness.Folder() / "root", "cr.raw").size(), 1u);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending),
              TWRC_SUCCESS);
    EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
    EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  }
}

// The application gives the scan up before the scan thread has begun the acquisition (the thread
// is held there until the stop is asked): the acquisition that then begins is a given-up one, and
// the scanner program never runs.
TEST(TwainCancel, AGiveUpBeforeTheScanThreadBeginsIsNotForgotten)
{
  const GiveUpCase cases[] = {{"MSG_DISABLEDS", MSG_DISABLEDS}, {"MSG_CLOSEDS", MSG_CLOSEDS}};
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_SOURCE_PROBE);
    ASSERT_NO_FATAL_FAILURE(InstallMerovale(harness, kHungScan));
    auto hold = reinterpret_cast<void (*)(int)>(harness.SourceSymbol("TestHoldScanUntilGivenUp"));
    ASSERT_NE(hold, nullptr);
    hold(1);
    TwainHarness::Application& application = harness.OpenedApplication();
    ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);
    ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
    const auto start = Clock::now();
    auto giveUp = std::async(std::launch::async, [&] {
      return c.message == MSG_DISABLEDS ? harness.Disable(application)
                                        : harness.CloseSource(application);
    });
    // A source that forgot the stop waits for the hung program: let go after a while.
    if (giveUp.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      for (const pid_t id : ScannerProcesses(harness))
        ::kill(id, SIGKILL);
    }
    EXPECT_EQ(giveUp.get(), TWRC_SUCCESS);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              10000)
        << "the application waited for the scanner program";
    EXPECT_TRUE(ScannerProcesses(harness).empty()) << "the scanner program ran";
    EXPECT_TRUE(harness.MessagesFor(application).empty());
    hold(0);
  }
}

// ---- A callback that waits for the application's main thread ----------------------------------

struct ProtocolCase
{
  const char* name;
  TW_UINT16 protocolMinor;
};

// The callback hands MSG_XFERREADY to the main thread and waits there until the main thread has
// transferred both images and disabled the source.
TEST(TwainCancel, ACallbackWaitingForTheMainThreadWhileItTransfersAndDisables)
{
  const ProtocolCase cases[] = {{"protocol 2.5", 5}, {"protocol 2.1", 1}};
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
    for (int i = 0; i < 2; ++i)
      harness.StageImage(4, 3, 1, 255, std::vector<uint16_t>(12, static_cast<uint16_t>(40 * i)));
    TwainHarness::Application& application = harness.AddApplication();
    application.identity.ProtocolMinor = c.protocolMinor;
    ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
    ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
    ASSERT_EQ(harness.RegisterCallback(application), TWRC_SUCCESS);
    ASSERT_EQ(harness.SetTransferMechanism(application, TWSX_NATIVE), TWRC_SUCCESS);

    std::mutex lock;
    std::condition_variable changed;
    bool handedOver = false;
    bool mainDone = false;
    bool callbackReturned = false;
    harness.OnMessage(application, [&](TW_UINT16 message) {
      if (message != MSG_XFERREADY)
        return;
      std::unique_lock<std::mutex> guard(lock);
      handedOver = true;
      changed.notify_all();
      // Let go after a while, so that a source that waits for this thread does not hang the test.
      changed.wait_for(guard, std::chrono::seconds(15), [&] { return mainDone; });
      callbackReturned = true;
      changed.notify_all();
    });
    TW_USERINTERFACE userInterface{};
    ASSERT_EQ(
        harness.Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface),
        TWRC_SUCCESS);
    {
      std::unique_lock<std::mutex> guard(lock);
      ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(60), [&] { return handedOver; }));
    }

    std::vector<std::string> calls;
    for (int image = 0; image < 2; ++image)
      harness.TransferNextNatively(application, calls);
    calls.push_back("DISABLEDS " + std::to_string(harness.Disable(application)));
    bool disabledWhileCallbackWaited = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      disabledWhileCallbackWaited = !callbackReturned;
      mainDone = true;
    }
    changed.notify_all();
    EXPECT_TRUE(disabledWhileCallbackWaited) << "MSG_DISABLEDS waited for the callback";

    const std::string done = std::to_string(TWRC_XFERDONE);
    const std::string success = std::to_string(TWRC_SUCCESS);
    EXPECT_EQ(calls, (std::vector<std::string>{"IMAGEINFO " + success, "IMAGENATIVEXFER " + done,
                                               "ENDXFER " + success, "IMAGEINFO " + success,
                                               "IMAGENATIVEXFER " + done, "ENDXFER " + success,
                                               "DISABLEDS " + success}));
    // The scan thread leaves once the callback returns; the application closes as usual.
    {
      std::unique_lock<std::mutex> guard(lock);
      EXPECT_TRUE(
          changed.wait_for(guard, std::chrono::seconds(30), [&] { return callbackReturned; }));
    }
    EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
  }
}

// ---- Exit while another application thread waits in MSG_CLOSEDS or MSG_DISABLEDS -------------

// In a process of its own (this program again): enable without user interface on a plug-in whose
// scan goes on for ten minutes (and knows no stop), send MSG_CLOSEDS or MSG_DISABLEDS from a
// second thread ("closeds@50": 50 ms later the main thread exits), which waits for the scan until
// the exit begins. The mark beside the harness's folder holds the moment of the exit.
void RunApplicationThatExitsWhileWaiting(const std::string& given)
{
  const size_t at = given.find('@');
  const std::string message = given.substr(0, at);
  const int exitAfterMs = std::stoi(given.substr(at + 1));
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  const fs::path plugins = PluginFolder(harness);
  fs::create_directories(plugins);
  fs::copy_file(VELOR_SCRIPTED_PLUGIN, plugins / "Px5120Plugin.so");
  std::ofstream(plugins / "Px5120Plugin.script") << "wait 600000\n";
  TwainHarness::Application& application = harness.OpenedApplication();
  if (harness.EnableOnly(application, false) != TWRC_SUCCESS)
    std::_Exit(3);
  const bool scanning = Within(std::chrono::seconds(60), [&] {
    std::ifstream log(plugins / "Px5120Plugin.log");
    for (std::string line; std::getline(log, line);)
      if (line.rfind("Acquire ", 0) == 0)
        return true;
    return false;
  });
  if (!scanning)
    std::_Exit(5);
  std::atomic<pid_t> waiter{0};
  std::thread([&harness, &application, &waiter, message] {
    waiter = static_cast<pid_t>(::gettid());
    if (message == "closeds")
      harness.CloseSource(application);
    else
      harness.Disable(application);
    // The source answers once the exit has begun, without waiting for the scan; the thread then
    // stays out of the exit's way.
    for (;;)
      ::pause();
  }).detach();
  // The exit comes once the thread waits in the source (which takes it a moment on a loaded
  // machine): blocked for a while.
  int blocked = 0;
  const bool waiting = Within(std::chrono::seconds(60), [&] {
    blocked = waiter != 0 && WaitsInFutex(waiter) ? blocked + 1 : 0;
    return blocked >= 10;
  });
  if (!waiting)
    std::_Exit(7);
  std::this_thread::sleep_for(std::chrono::milliseconds(exitAfterMs));
  std::ofstream(harness.Folder().parent_path() / "exit-at")
      << Clock::now().time_since_epoch().count();
  std::exit(0);
}

[[maybe_unused]] const bool theChildRegistered = velor::testing::RegisterChildTest(
    kChildVariable, "TwainCancelChild", "ExitWhileWaiting", &RunApplicationThatExitsWhileWaiting);

TEST(TwainCancel, ExitWhileAnotherThreadWaitsInCloseOrDisableEndsTheProcess)
{
  const fs::path temp =
      fs::temp_directory_path() / ("velor-twain-cancel-" + std::to_string(getpid()));
  const std::vector<std::string> modes = {"closeds@50", "closeds@300", "disableds@50",
                                          "disableds@300"};
  struct Run
  {
    fs::path folder;
    std::future<std::pair<velor::testing::ProgramResult, Clock::time_point>> child;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < modes.size(); ++i) {
    const fs::path folder = temp / std::to_string(i);
    fs::create_directories(folder);
    runs.push_back(
        {folder, std::async(std::launch::async, [folder, mode = modes[i]] {
           velor::testing::ProgramOptions options;
           options.timeout = std::chrono::seconds(60);
           // The leak check at the end of a sanitized process is no part of the exit.
           const char* sanitizer = std::getenv("ASAN_OPTIONS");
           auto result = velor::testing::RunProgram(
               {"/usr/bin/env", "TMPDIR=" + folder.string(),
                "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0",
                std::string(kChildVariable) + "=" + mode,
                fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=TwainCancelChild.*"},
               options);
           return std::make_pair(result, Clock::now());
         })});
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    const auto [result, ended] = runs[i].child.get();
    EXPECT_TRUE(result.started && !result.timedOut && result.exitCode == 0)
        << "exit code " << result.exitCode << "\n"
        << result.output;
    Clock::rep exitAt = 0;
    std::ifstream(runs[i].folder / "exit-at") >> exitAt;
    ASSERT_NE(exitAt, 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        ended - Clock::time_point(Clock::duration(exitAt)));
    EXPECT_LT(took.count(), 2000) << "the exit took that long";
  }
  std::error_code error;
  fs::remove_all(temp, error);
}

} // namespace
} // namespace twain_cancel_test
