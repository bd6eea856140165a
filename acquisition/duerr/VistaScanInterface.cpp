#include "acquisition/duerr/VistaScanInterface.h"

namespace velor::acquisition {

VistaScanInterface::VistaScanInterface() : AcquisitionDevice(kDuerrPlugin)
{
}

void VistaScanInterface::OnImageStored(AcquisitionChannel*, ImageWord sourceWord,
                                       ImageWord imageSource)
{
  channel_.DeleteScanFiles(sourceWord, imageSource);
}

bool VistaScanInterface::AddSubModuleVersions(std::vector<std::string>& list)
{
  std::string name;
  std::string version;
  std::string date;
  if (!channel_.GetProgramFileVersion(name, version, date))
    return false;
  list.push_back(FormatSubModuleVersion(name, version, date));
  return true;
}

std::string VistaScanInterface::GetDeviceInfoText()
{
  return {};
}

std::string VistaScanInterface::GetModelName()
{
  return "VistaScan";
}

std::string VistaScanInterface::GetManufacturerName()
{
  // "Dürr" in the Windows-1252 code page of the host strings.
  return "D\xfcrr";
}

bool VistaScanInterface::SetConfigurationText(const std::string&)
{
  return false;
}

int32_t VistaScanInterface::RegisterChannels()
{
  AddChannel(&channel_, GetModule().ChannelId());
  ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
  return 1;
}

int32_t VistaScanInterface::UnregisterChannels()
{
  RemoveChannel(&channel_);
  ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
  return 1;
}

} // namespace velor::acquisition
