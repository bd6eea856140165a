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

namespace {

namespace fs = std::filesystem;

constexpr const char* kVistaScanFolder = "C:\\Program Files\\Duerr\\VistaScan";

// The Duerr plug-in and the simulated VistaScan programs in the harness's system root, with the
// scenario of the configuration program the front end starts.
void InstallVistaScanRoad(const TwainHarness& harness, const std::string& scenario)
{
  const fs::path plugins =
      harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  fs::create_directories(plugins);
  fs::copy_file(VELOR_DUERR_PLUGIN, plugins / "DuerrPlugin.so");
  fs::copy_file(VELOR_DCMACC, plugins / "dcmacc32.so");
  std::ofstream(plugins / "AcqConfiguration.xml")
      << "<?xml version=\"1.0\"?>\n<AcqDevices><devices><device id=\"DuerrPlugin.dll\">"
      << "<sensortypes><sensortype id=\"CR\"/></sensortypes></device></devices></AcqDevices>\n";
  const fs::path file = harness.Folder() / "scenario.ini";
  std::ofstream(file) << scenario;
  const std::string programs = VELOR_DEVICE_PROGRAMS;
  ASSERT_EQ(RunCommand({programs + "/DeviceSetup", "vistascan", programs, file.string()}), 0);
}

// Starts the program as a user does, outside this process: in a session of its own, the process
// that started it gone, so it is neither below this process nor in a group it started. Returns
// its id once it runs that program.
pid_t StartAsTheUser(const fs::path& program)
{
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  int ids[2];
  if (::pipe2(ids, O_CLOEXEC) != 0)
    return -1;
  const pid_t starter = ::fork();
  if (starter == 0) {
    ::setsid();
    const pid_t started = ::fork();
    if (started == 0) {
      const int nothing = ::open("/dev/null", O_RDWR);
      ::dup2(nothing, 0);
      ::dup2(nothing, 1);
      ::dup2(nothing, 2);
      ::execv(argv[0], argv);
      ::_exit(127);
    }
    [[maybe_unused]] const ssize_t put = ::write(ids[1], &started, sizeof started);
    ::_exit(0);
  }
  ::close(ids[1]);
  pid_t id = -1;
  if (starter > 0 && ::read(ids[0], &id, sizeof id) != sizeof id)
    id = -1;
  ::close(ids[0]);
  if (starter > 0)
    ::waitpid(starter, nullptr, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (id > 0 && win32::ProcessImageName(id) != program.filename().string() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return id;
}

// Whether the process runs: listed, and not a zombie waiting for its parent.
bool StillRuns(int32_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return entry && !entry->zombie;
}

// The ids the configuration programs of ours wrote beside them (Helper=1): the program, then the
// helper it started.
std::vector<int32_t> OurProgramIds()
{
  std::vector<int32_t> ids;
  std::ifstream in(win32::NativePath(std::string(kVistaScanFolder) + "\\pids.txt"));
  for (int32_t id = 0; in >> id;)
    ids.push_back(id);
  return ids;
}

// The user's program is stopped when the test ends, whatever happened.
struct UsersProgram
{
  pid_t id = -1;
  ~UsersProgram()
  {
    if (id > 0)
      ::kill(id, SIGKILL);
  }
};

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
