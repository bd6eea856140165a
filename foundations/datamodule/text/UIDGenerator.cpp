/*
 * Builds UIDs from a root, a kind and a last part, joined by dots. GenerateUID goes through one
 * generator built on first use; without a suffix the last part comes from the module state, which
 * asks back here for the machine serial.
 */
#include "foundations/datamodule/text/UIDGenerator.h"

#include <fstream>

#include "foundations/datamodule/text/UIDModuleState.h"

namespace VemraDental::DataModule {
namespace {
UIDGenerator& ModuleGenerator()
{
  static UIDGenerator generator(GetDefaultUIDRoot());
  return generator;
}

std::string ReadFirstLine(const char* path)
{
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}
} // namespace

std::string UIDGenerator::Generate(const std::string& root, const int& kind,
                                   const std::string& suffix)
{
  std::string result = root + "." + UIDKindToString(kind) + ".";
  // Equal root, kind and suffix give the same UID again, so uniqueness then rests with the caller.
  if (!suffix.empty())
    return result + suffix;
  // The size lets the serial be dropped when the UID would pass 64 characters; "2.25.4719306.1."
  // counts 15.
  return result + velor::datamodule::MachineMomentPart(velor::datamodule::ThisModuleUIDState(),
                                                       result.size());
}

std::string UIDGenerator::Generate(const int& kind, const std::string& suffix)
{
  return Generate(root_, kind, suffix);
}

std::string GetDefaultUIDRoot()
{
  return "2.25.4719306";
}

std::string UIDKindToString(int kind)
{
  return std::to_string(kind);
}

std::string GenerateUID(const int& kind, const std::string& suffix)
{
  return ModuleGenerator().Generate(kind, suffix);
}

// Shares the counter of the generated UIDs, so each call skips a number there.
uint32_t NextUIDCounter()
{
  return velor::datamodule::ThisModuleUIDState().NextCounter();
}

uint32_t GetSystemVolumeSerial()
{
  // The machine id stands for the serial of the system volume: stable for the installation and
  // different between machines.
  static const uint32_t serial = [] {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      const std::string id = ReadFirstLine(path);
      if (!id.empty())
        return velor::datamodule::VolumeSerialFromMachineId(id);
    }
    return 0u;
  }();
  return serial;
}
} // namespace VemraDental::DataModule
