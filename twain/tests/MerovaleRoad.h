#pragma once

// The Merovale plug-in's road in a harness's system root, with a scenario of the simulated
// scanner program: shared by the tests that give up a scan or leave it to an unloaded manager.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/TwainHarness.h"

namespace velor::twain::testing {

// The program writes its plate, starts a helper that ignores SIGTERM, then runs on.
inline constexpr const char* kHungMerovaleScan =
    "[Scenario]\nImages=1\nFault=hang\nHelper=1\n[Image1]\n"
    "Kind=intraoral\nWidth=60\nHeight=80\nBits=12\n";

inline std::filesystem::path PluginFolder(const TwainHarness& harness)
{
  return harness.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
}

// The simulated Merovale scanner program, laid out anew with the given scenario.
inline void LayOutMerovale(const TwainHarness& harness, const std::string& scenario)
{
  const std::filesystem::path file = harness.Folder() / "scenario.ini";
  std::ofstream(file) << scenario;
  const std::string programs = VELOR_DEVICE_PROGRAMS;
  ASSERT_EQ(RunCommand({programs + "/DeviceSetup", "merovale", programs, file.string()}), 0);
}

// The Merovale plug-in with its simulated scanner program.
inline void InstallMerovale(const TwainHarness& harness, const std::string& scenario)
{
  const std::filesystem::path folder = PluginFolder(harness);
  std::filesystem::create_directories(folder);
  const auto overwrite = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(VELOR_MEROVALE_PLUGIN, folder / "MerovalePlugin.so", overwrite);
  std::filesystem::copy_file(VELOR_DCMACC, folder / "dcmacc32.so", overwrite);
  std::ofstream(folder / "AcqConfiguration.xml")
      << "<?xml version=\"1.0\"?>\n<AcqDevices><devices><device id=\"MerovalePlugin.dll\">"
      << "<sensortypes><sensortype id=\"CR\"/></sensortypes></device></devices></AcqDevices>\n";
  LayOutMerovale(harness, scenario);
}

inline std::vector<std::filesystem::path> FilesNamed(const std::filesystem::path& folder,
                                                     const std::string& name)
{
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().filename() == name)
      found.push_back(it->path());
  }
  return found;
}

// The ids of the hung scanner program and of the helper it started, once it wrote them.
inline std::vector<pid_t> ScannerProcesses(const TwainHarness& harness)
{
  std::vector<pid_t> ids;
  for (const std::filesystem::path& file : FilesNamed(harness.Folder() / "root", "pids.txt")) {
    std::ifstream in(file);
    for (pid_t id = 0; in >> id;)
      ids.push_back(id);
  }
  return ids;
}

} // namespace velor::twain::testing
