#include "acquisition/merovale/MerovaleInterface.h"

#include "platform/win32/Registry.h"

namespace velor::acquisition {

namespace {

constexpr size_t kMaxVersionLength = 128;

} // namespace

MerovaleInterface::MerovaleInterface() : AcquisitionDevice(kMerovalePlugin)
{
}

void MerovaleInterface::OnImageStored(AcquisitionChannel*, ImageWord sourceWord,
                                      ImageWord imageSource)
{
  channel_.ReleaseImage(sourceWord, imageSource);
}

bool MerovaleInterface::AddSubModuleVersions(std::vector<std::string>& list)
{
  std::string name;
  std::string version;
  std::string date;
  if (!channel_.GetProgramFileVersion(name, version, date))
    return false;
  // The scanner software names its version by the first key below its own.
  std::vector<std::string> keys;
  if (win32::RegistryEnumKeys(win32::RegistryRoot::LocalMachine, "SOFTWARE\\Ilmo\\Dental HS",
                              keys) == win32::RegistryStatus::Ok &&
      !keys.empty())
    version = keys.front().substr(0, kMaxVersionLength);
  list.push_back(FormatSubModuleVersion(name, version, date));
  return true;
}

std::string MerovaleInterface::GetDeviceInfoText()
{
  return {};
}

std::string MerovaleInterface::GetModelName()
{
  return channel_.GetName();
}

std::string MerovaleInterface::GetManufacturerName()
{
  return "Ilmo";
}

bool MerovaleInterface::SetConfigurationText(const std::string&)
{
  return false;
}

int32_t MerovaleInterface::RegisterChannels()
{
  AddChannel(&channel_, GetModule().ChannelId());
  ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
  return 1;
}

int32_t MerovaleInterface::UnregisterChannels()
{
  RemoveChannel(&channel_);
  ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
  return 1;
}

uint32_t MerovaleInterface::GetUserValue()
{
  return 0;
}

} // namespace velor::acquisition
