// Lays one simulated scanner into the system root (VELOR_SYSTEM_ROOT) and prints its folders.
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/devices/DeviceLayout.h"

int main(int argc, char** argv)
{
  velor::devices::Device device{};
  // The count is tested first, so argv[1] and argv[2] are read only when both were given.
  if (argc < 3 || !velor::devices::ParseDevice(argv[1], device)) {
    std::cerr << "usage: DeviceSetup <vistascan|px5120|merovale> <programs folder> [scenario]\n";
    return 2;
  }
  std::string scenario;
  if (argc > 3) {
    // Binary mode passes the scenario's line endings on unchanged.
    std::ifstream in(argv[3], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    scenario = text.str();
  }
  velor::devices::DeviceFolders folders;
  // The folders are printed only after this succeeds. Exit code 1 means the layout failed, while 2
  // above means a wrong command line.
  if (!velor::devices::LayOutDevice(device, argv[2], scenario, folders)) {
    std::cerr << "DeviceSetup: cannot lay out " << argv[1] << "\n";
    return 1;
  }
  std::cout << argv[1] << ": program " << folders.program << ", images in " << folders.imageFolder
            << "\n";
  return 0;
}
