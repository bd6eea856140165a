// The device of DuerrPlugin: the Duerr VistaScan plate scanner with its one channel.
#pragma once

#include "acquisition/duerr/VistaScanChannel.h"
#include "acquisition/framework/AcquisitionDevice.h"

namespace velor::acquisition {

class VistaScanInterface : public AcquisitionDevice
{
public:
  VistaScanInterface();

  void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                     ImageWord imageSource) override;
  bool AddSubModuleVersions(std::vector<std::string>& list) override;
  std::string GetDeviceInfoText() override;
  std::string GetModelName() override;
  std::string GetManufacturerName() override;
  bool SetConfigurationText(const std::string& text) override;
  int32_t RegisterChannels() override;
  int32_t UnregisterChannels() override;

  VistaScanChannel& GetChannel() { return channel_; }

private:
  VistaScanChannel channel_;
};

} // namespace velor::acquisition
