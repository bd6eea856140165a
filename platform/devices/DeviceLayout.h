#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Installs a simulated scanner program into the current system root as the plug-ins expect to
// find it: the program file(s) in a program folder, the scenario beside them, the registry
// values and INI files of the scanner software, and the folders it writes into. Used by the
// tests, the end-to-end tests and the demo.
namespace velor::devices {

enum class Device
{
  VistaScan,
  Px5120,
  Merovale,
};

struct DeviceFolders
{
  std::string program;     // Windows path of the program the plug-in starts
  std::string imageFolder; // Windows path where the program leaves its images
  std::string extra;       // VistaScan: the jobs folder; Merovale: TORVIK.ini; PX5120: empty
};

// programs: the folder holding the built programs ("VistaScan.exe" and "VistaScanConfig.exe",
// "VemraDent.exe", "Scanner_interface.exe"); scenario: the text of scenario.ini.
// False when a file cannot be copied or written.
bool LayOutDevice(Device device, const std::filesystem::path& programs, const std::string& scenario,
                  DeviceFolders& folders);

// Stops every process whose program file lies below the folder (what a test left running).
void StopProgramsUnder(const std::filesystem::path& folder);

// The ids that the device's programs wrote to "pids.txt" beside them (scenarios with Helper=1):
// each program that started a helper, then its helper.
std::vector<int32_t> StartedProcessIds(const DeviceFolders& folders);

// Whether a process has ended: no longer listed, or only a zombie left for its parent to reap.
bool ProcessEnded(int32_t pid);

// "vistascan", "px5120", "merovale".
bool ParseDevice(const std::string& name, Device& device);

} // namespace velor::devices
