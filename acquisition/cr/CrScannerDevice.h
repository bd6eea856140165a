// What the three plate-scanner devices share: one channel of their own, registered under the
// module's channel id, no device information text, no configuration text, and the scanner
// program's version entry.
#pragma once

#include <string>
#include <vector>

#include "acquisition/framework/AcquisitionDevice.h"

namespace velor::acquisition {

template <class Channel>
class CrScannerDevice : public AcquisitionDevice
{
public:
  explicit CrScannerDevice(const PluginModuleConstants& module) : AcquisitionDevice(module) {}

  bool AddSubModuleVersions(std::vector<std::string>& list) override
  {
    std::string name;
    std::string version;
    std::string date;
    if (!ProgramVersion(name, version, date))
      return false;
    list.push_back(FormatSubModuleVersion(name, version, date));
    return true;
  }
  std::string GetDeviceInfoText() override { return {}; }
  bool SetConfigurationText(const std::string&) override { return false; }
  int32_t RegisterChannels() override
  {
    AddChannel(&channel_, GetModule().ChannelId());
    ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
    return 1;
  }
  int32_t UnregisterChannels() override
  {
    RemoveChannel(&channel_);
    ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
    return 1;
  }

  Channel& GetChannel() { return channel_; }

protected:
  // The program's version entry; a device may name its version otherwise.
  virtual bool ProgramVersion(std::string& name, std::string& version, std::string& date)
  {
    return channel_.GetProgramFileVersion(name, version, date);
  }

  Channel channel_;
};

} // namespace velor::acquisition
