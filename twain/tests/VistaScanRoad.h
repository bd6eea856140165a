#pragma once

// The VistaScan plug-in's road in a harness's system root, and a configuration program that the
// user starts: shared by the tests of the source's waits for the VistaScan programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProcessEntry.h"
#include "testing/TwainHarness.h"

namespace velor::twain::testing {

inline constexpr const char* kVistaScanFolder = "C:\\Program Files\\Duerr\\VistaScan";

// The Duerr plug-in and the simulated VistaScan programs in the harness's system root, with the
// scenario of the configuration program the front end starts.
inline void InstallVistaScanRoad(const TwainHarness& harness, const std::string& scenario)
{
  const std::filesystem::path plugins =
      harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  std::filesystem::create_directories(plugins);
  std::filesystem::copy_file(VELOR_DUERR_PLUGIN, plugins / "DuerrPlugin.so");
  std::filesystem::copy_file(VELOR_DCMACC, plugins / "dcmacc32.so");
  std::ofstream(plugins / "AcqConfiguration.xml")
      << "<?xml version=\"1.0\"?>\n<AcqDevices><devices><device id=\"DuerrPlugin.dll\">"
      << "<sensortypes><sensortype id=\"CR\"/></sensortypes></device></devices></AcqDevices>\n";
  const std::filesystem::path file = harness.Folder() / "scenario.ini";
  std::ofstream(file) << scenario;
  const std::string programs = VELOR_DEVICE_PROGRAMS;
  ASSERT_EQ(RunCommand({programs + "/DeviceSetup", "vistascan", programs, file.string()}), 0);
}

// Starts the program as a user does, outside this process: in a session of its own, the process
// that started it gone, so it is neither below this process nor in a group it started. Returns
// its id once it runs that program.
inline pid_t StartAsTheUser(const std::filesystem::path& program)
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
inline bool StillRuns(int32_t id)
{
  const std::optional<win32::ProcessEntry> entry = win32::ReadProcessEntry(id);
  return entry && !entry->zombie;
}

// The ids the configuration programs of ours wrote beside them (Helper=1): the program, then the
// helper it started.
inline std::vector<int32_t> OurProgramIds()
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

} // namespace velor::twain::testing
