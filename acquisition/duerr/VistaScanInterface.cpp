#include "acquisition/duerr/VistaScanInterface.h"

namespace velor::acquisition {

VistaScanInterface::VistaScanInterface() : CrScannerDevice(kDuerrPlugin)
{
}

void VistaScanInterface::OnImageStored(AcquisitionChannel*, ImageWord sourceWord,
                                       ImageWord imageSource)
{
  channel_.DeleteScanFiles(sourceWord, imageSource);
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

} // namespace velor::acquisition
