// An application that gives up a VistaScan scan while the source waits for a configuration
// program that hangs: MSG_DISABLEDS and MSG_CLOSEDS return soon, whether the source's front end
// started the program or the user did; only a program of ours is stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/TwainHarness.h"
#include "testing/Within.h"
#include "twain/tests/VistaScanRoad.h"

namespace twain_stop_wait_test {
namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;
using Clock = std::chrono::steady_clock;

constexpr const char* kJobsFolder = "C:\\VistaScan\\Jobs";
// The configuration program writes its plate, starts a helper that ignores SIGTERM, writes both
// ids beside it, then runs on for minutes.
constexpr const char* kHungConfiguration =
    "[Scenario]\nImages=1\nFault=hang\nHelper=1\n[Image1]\nWidth=20\nHeight=20\n";

using velor::testing::Within;

// Whether a configuration program runs whose file lies outside the harness's folder: another
// test run's, on a shared machine. The source may find that one instead of the user's.
bool AnotherRunsAConfigurationProgram(const fs::path& folder)
{
  for (const int32_t id : win32::EnumProcesses()) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
    if (!error && program.filename() == "VistaScanConfig.exe" &&
        program.string().rfind(folder.string(), 0) != 0)
      return true;
  }
  return false;
}

struct StopCase
{
  const char* name;
  TW_UINT16 message;
  bool ours; // the front end starts the configuration program; else the user's runs already
};

// What one give-up came to.
struct Outcome
{
  TW_UINT16 result = TWRC_FAILURE;
  long long tookMs = 0;
  bool letGo = false;             // the test ended the programs to let the source go
  std::vector<int32_t> stillRuns; // of ours, after the give-up
  bool usersRuns = false;
  std::vector<TW_UINT16> messages;
  bool disturbed = false; // another run's configuration program was about
};

// Enables the source, waits until it waits for the hung program, then gives the scan up.
void GiveUpWhileTheSourceWaits(const StopCase& c, Outcome& outcome)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  ASSERT_NO_FATAL_FAILURE(InstallVistaScanRoad(harness, kHungConfiguration));
  const fs::path ours = win32::NativePath(std::string(kVistaScanFolder) + "\\VistaScanConfig.exe");
  UsersProgram user;
  if (!c.ours) {
    // The user's copy, in a folder of its own, writes nothing and hangs; the front end finds no
    // program of its own to start.
    const fs::path users = harness.Folder() / "user" / "VistaScanConfig.exe";
    fs::create_directories(users.parent_path());
    fs::copy_file(ours, users);
    std::ofstream(users.parent_path() / "scenario.ini") << "[Scenario]\nImages=0\nFault=hang\n";
    fs::remove(ours);
    user.id = StartAsTheUser(users);
    ASSERT_GT(user.id, 0);
    ASSERT_FALSE(win32::StartedByThisProcess(user.id));
  }
  // The source prefers a program it started: only the user's may be mistaken.
  auto lookAround = [&] {
    outcome.disturbed |= !c.ours && AnotherRunsAConfigurationProgram(harness.Folder());
  };

  TwainHarness::Application& application = harness.OpenedApplication();
  lookAround();
  ASSERT_EQ(harness.EnableOnly(application, false), TWRC_SUCCESS);
  // The source waits for the program: ours has written its ids and hangs; for the user's, the
  // job is written and the front end has had a second. A stop that came sooner would end the
  // acquisition before the wait, and the wait would go untested.
  std::vector<int32_t> programs;
  if (c.ours) {
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
      programs = OurProgramIds();
      return programs.size() == 2;
    }));
  } else {
    const fs::path job = win32::NativePath(std::string(kJobsFolder) + "\\VSJob001.ini");
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return fs::exists(job); }));
  }
  const auto settled = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < settled) {
    lookAround();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const auto start = Clock::now();
  auto giveUp = std::async(std::launch::async, [&] {
    return c.message == MSG_DISABLEDS ? harness.Disable(application)
                                      : harness.CloseSource(application);
  });
  // A source that waits on is let go after a while, so that the test ends.
  outcome.letGo = giveUp.wait_for(std::chrono::seconds(30)) != std::future_status::ready;
  if (outcome.letGo) {
    for (const int32_t id : programs)
      ::kill(id, SIGKILL);
    if (user.id > 0)
      ::kill(user.id, SIGKILL);
  }
  outcome.result = giveUp.get();
  outcome.tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  lookAround();
  for (const int32_t id : programs)
    if (!Within(std::chrono::seconds(2), [&] { return !StillRuns(id); }))
      outcome.stillRuns.push_back(id);
  outcome.usersRuns = user.id > 0 && StillRuns(user.id);
  outcome.messages = harness.MessagesFor(application);
  if (c.message == MSG_DISABLEDS) {
    EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  }
}

// No time-out is set, so the source would wait half an hour for the program: only the stop ends
// the wait. The program of ours is stopped with its helper; the user's goes on.
TEST(TwainStopWait, DisableOrCloseWhileTheSourceWaitsForAHungConfigurationProgram)
{
  const StopCase cases[] = {{"MSG_DISABLEDS, ours", MSG_DISABLEDS, true},
                            {"MSG_CLOSEDS, ours", MSG_CLOSEDS, true},
                            {"MSG_DISABLEDS, the user's", MSG_DISABLEDS, false},
                            {"MSG_CLOSEDS, the user's", MSG_CLOSEDS, false}};
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again while another run's configuration program was about.
    Outcome outcome;
    for (int attempt = 0; attempt < 5 && (attempt == 0 || outcome.disturbed); ++attempt) {
      outcome = Outcome{};
      ASSERT_NO_FATAL_FAILURE(GiveUpWhileTheSourceWaits(c, outcome));
    }
    if (outcome.disturbed) {
      std::cout << c.name << ": not judged, another run's configuration program was about\n";
      continue;
    }
    EXPECT_EQ(outcome.result, TWRC_SUCCESS);
    // About a second of grace for the helper, then the kill; generous for a loaded machine.
    EXPECT_LT(outcome.tookMs, 10000) << "the application waited for the configuration program";
    EXPECT_EQ(outcome.stillRuns, std::vector<int32_t>{}) << "programs of ours left running";
    if (!c.ours && !outcome.letGo) {
      EXPECT_TRUE(outcome.usersRuns) << "the user's program was stopped";
    }
    // Given up: the application is told nothing.
    EXPECT_EQ(outcome.messages, std::vector<TW_UINT16>{});
  }
}

} // namespace
} // namespace twain_stop_wait_test
