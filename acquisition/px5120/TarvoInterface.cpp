/*
 * Hands a stored image's two words back to the channel, which then lets go of what it held for
 * them, and answers the device's identity queries with constants.
 */
#include "acquisition/px5120/TarvoInterface.h"

namespace velor::acquisition {

TarvoInterface::TarvoInterface() : CrScannerDevice(kPx5120Plugin)
{
}

void TarvoInterface::OnImageStored(AcquisitionChannel*, ImageWord sourceWord, ImageWord imageSource)
{
  channel_.ReleaseImage(sourceWord, imageSource);
}

std::string TarvoInterface::GetModelName()
{
  return "PX5120";
}

std::string TarvoInterface::GetManufacturerName()
{
  return "Vemra";
}

uint32_t TarvoInterface::GetUserValue()
{
  return 0;
}

} // namespace velor::acquisition
