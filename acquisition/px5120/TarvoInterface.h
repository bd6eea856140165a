// The device of Px5120Plugin: the PX5120 plate scanner with its one channel.
#pragma once

#include "acquisition/cr/CrScannerDevice.h"
#include "acquisition/px5120/TarvoChannel.h"

namespace velor::acquisition {

class TarvoInterface : public CrScannerDevice<TarvoChannel>
{
public:
  TarvoInterface();

  void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                     ImageWord imageSource) override;
  std::string GetModelName() override;
  std::string GetManufacturerName() override;
  uint32_t GetUserValue() override;
};

} // namespace velor::acquisition
