// The VistaScan plug-in's road through the source while the user has a configuration program of
// the same name open, one that neither the source nor the front end started: the acquisition may
// wait for it, but at the time-out only a program of ours is stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "platform/win32/Registry.h"
#include "testing/TwainHarness.h"
#include "twain/tests/VistaScanRoad.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::twain::testing;

// The user's "VistaScanConfig.exe" runs on through the acquisition; the front end's own either
// never comes (it hands the job to the program already open, here: it has none to start) or
// hangs. At the time-out the acquisition fails; only the program of ours is stopped (with what
// it started), the user's goes on.
TEST(TwainVistaScanProgram, AConfigurationProgramTheUserStartedOutlivesTheTimeOut)
{
  struct Case
  {
    const char* name;
    bool oursStarts;
  };
  const Case cases[] = {{"the front end starts none", false}, {"ours hangs", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwainHarness harness(VELOR_TWAIN_SOURCE);
    ASSERT_NO_FATAL_FAILURE(InstallVistaScanRoad(
        harness, "[Scenario]\nImages=1\nFault=hang\nHelper=1\n[Image1]\nWidth=20\nHeight=20\n"));
    // Seconds enough for a loaded machine to start our program and its helper before the stop.
    ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::LocalMachine,
                                      "Software\\Classes\\SOLVEX", "AcquisitionTimeout", 3),
              win32::RegistryStatus::Ok);
    // The user's copy, in a folder of its own with a scenario that writes nothing and hangs.
    const fs::path ours =
        win32::NativePath(std::string(kVistaScanFolder) + "\\VistaScanConfig.exe");
    const fs::path users = harness.Folder() / "user" / "VistaScanConfig.exe";
    fs::create_directories(users.parent_path());
    fs::copy_file(ours, users);
    std::ofstream(users.parent_path() / "scenario.ini") << "[Scenario]\nImages=0\nFault=hang\n";
    if (!c.oursStarts)
      fs::remove(ours);
    UsersProgram user{StartAsTheUser(users)};
    ASSERT_GT(user.id, 0);
    ASSERT_FALSE(win32::StartedByThisProcess(user.id));

    TwainHarness::Application& application = harness.OpenedApplication();
    ASSERT_EQ(harness.Enable(application, false), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(harness.PendingCount(application), 0);
    EXPECT_TRUE(StillRuns(user.id)) << "the user's program was stopped";
    const std::vector<int32_t> stopped = OurProgramIds();
    EXPECT_EQ(stopped.size(), c.oursStarts ? 2u : 0u);
    for (int32_t id : stopped)
      EXPECT_FALSE(StillRuns(id)) << "our process " << id << " left running";
    EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
    EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  }
}

} // namespace
