// Any bytes as what the host and the installation hand the bridge: the host's patient record
// (ILMOPrepareAcquisition, the first bytes), and the emulator's "emulconf.xml" and the plug-in
// folder's "AcqConfiguration.xml" (the whole input) read by ILMOOpen. Everything answers; the
// system root is a folder of the target's own.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/module/HostAcquisition.h"
#include "bridge/module/VemraDentAdaptation.h"
#include "bridge/records/HostRecords.h"
#include "pluginhost/PluginConfiguration.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const uint8_t* data, size_t size)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const fs::path root = [] {
    const fs::path folder = velor::testing::FuzzScratchFolder("bridge-host");
    setenv("VELOR_SYSTEM_ROOT", folder.c_str(), 1);
    return folder;
  }();

  SHOST_PATIENT_PARAM record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, std::min(size, sizeof record));
  for (const char* field : {record.givenName, record.familyName, record.patientId})
    velor::bridge::HostTextToUtf8(std::string(field, strnlen(field, 64)).c_str(), "field");
  VemraDentAdaptation adaptation;
  velor::bridge::PrepareAcquisition(adaptation, &record);

  const fs::path plugins = root / "Program Files/Common Files/Solvex/Acquisition";
  Write(plugins / "AcqConfiguration.xml", data, size);
  for (uint32_t code = 0; code < 10; ++code) {
    ModuleNameList modules;
    velor::pluginhost::ReadAcqConfiguration(plugins.string(), code, modules);
  }
  // A trace file name in the configuration is a path the open writes to: kept inside the folder.
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("filename") == std::string::npos) {
    Write(root / "ProgramData/TW/Emulator/emulconf.xml", data, size);
    if (adaptation.Open(nullptr))
      adaptation.Close();
  }
  return 0;
}
