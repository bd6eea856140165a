// The device of MerovalePlugin: the Merovale plate scanner with its one channel.
#pragma once

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/merovale/MerovaleChannel.h"

namespace velor::acquisition {

class MerovaleInterface : public AcquisitionDevice
{
public:
  MerovaleInterface();

  void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                     ImageWord imageSource) override;
  bool AddSubModuleVersions(std::vector<std::string>& list) override;
  std::string GetDeviceInfoText() override;
  std::string GetModelName() override;
  std::string GetManufacturerName() override;
  bool SetConfigurationText(const std::string& text) override;
  int32_t RegisterChannels() override;
  int32_t UnregisterChannels() override;
  uint32_t GetUserValue() override;

  MerovaleChannel& GetChannel() { return channel_; }

private:
  MerovaleChannel channel_;
};

} // namespace velor::acquisition
