// The device of MerovalePlugin: the Merovale plate scanner with its one channel.
#pragma once

#include "acquisition/cr/CrScannerDevice.h"
#include "acquisition/merovale/MerovaleChannel.h"

namespace velor::acquisition {

class MerovaleInterface : public CrScannerDevice<MerovaleChannel>
{
public:
  MerovaleInterface();

  void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                     ImageWord imageSource) override;
  std::string GetModelName() override;
  std::string GetManufacturerName() override;
  uint32_t GetUserValue() override;

protected:
  bool ProgramVersion(std::string& name, std::string& version, std::string& date) override;
};

} // namespace velor::acquisition
