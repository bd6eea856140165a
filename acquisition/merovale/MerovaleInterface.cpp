/*
 * Answers the framework's questions about the device and passes each stored-image notice on to the
 * channel, which owns the image's memory. The version first comes from the program file and gives
 * way to a registry key name where one exists.
 */
#include "acquisition/merovale/MerovaleInterface.h"

#include "platform/win32/Registry.h"

namespace velor::acquisition {

namespace {

constexpr size_t kMaxVersionLength = 128;

} // namespace

MerovaleInterface::MerovaleInterface() : CrScannerDevice(kMerovalePlugin)
{
}

bool MerovaleInterface::ProgramVersion(std::string& name, std::string& version, std::string& date)
{
  if (!channel_.GetProgramFileVersion(name, version, date))
    return false;
  // The scanner software names its version by the first key below its own.
  std::vector<std::string> keys;
  // When the key cannot be read or has no subkeys, the version taken from the program file stands.
  if (win32::RegistryEnumKeys(win32::RegistryRoot::LocalMachine, "SOFTWARE\\Ilmo\\Dental HS",
                              keys) == win32::RegistryStatus::Ok &&
      !keys.empty())
    version = keys.front().substr(0, kMaxVersionLength);
  return true;
}

void MerovaleInterface::OnImageStored(AcquisitionChannel*, ImageWord sourceWord,
                                      ImageWord imageSource)
{
  channel_.ReleaseImage(sourceWord, imageSource);
}

std::string MerovaleInterface::GetModelName()
{
  return channel_.GetName();
}

std::string MerovaleInterface::GetManufacturerName()
{
  return "Ilmo";
}

uint32_t MerovaleInterface::GetUserValue()
{
  return 0;
}

} // namespace velor::acquisition
