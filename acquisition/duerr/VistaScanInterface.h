// The device of DuerrPlugin: the Duerr VistaScan plate scanner with its one channel.
#pragma once

#include "acquisition/cr/CrScannerDevice.h"
#include "acquisition/duerr/VistaScanChannel.h"

namespace velor::acquisition {

class VistaScanInterface : public CrScannerDevice<VistaScanChannel>
{
public:
  VistaScanInterface();

  void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                     ImageWord imageSource) override;
  std::string GetModelName() override;
  std::string GetManufacturerName() override;
};

} // namespace velor::acquisition
