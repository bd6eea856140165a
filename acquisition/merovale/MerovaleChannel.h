// The Merovale channel: tells the scanner software through its INI file where to write, starts
// its interface program with the patient, and reads as many raw files as the program's exit code
// announces (cr.raw for one image, cr1.raw ... crN.raw for several).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/cr/AcquisitionChannelCR.h"
#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"
#include "acquisition/merovale/MerovaleRawImage.h"

namespace velor::acquisition {

class MerovaleChannel : public AcquisitionChannelCR, public ExternalAcquisitionProcessInterface
{
public:
  bool ImportPatientData(VemraDental::DataModule::EquipmentDataRow* equipment,
                         ImageWord imageSource) override;
  bool FillImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                           ImageWord imageSource) override;
  bool StartAcquisition() override;
  std::string GetName() override;
  int GetModality(ImageWord imageSource) override;

  bool StopRequested() const override { return AcquisitionChannel::StopRequested(); }
  bool GetApplicationPathName(std::string& path) override;
  bool GetTempDir(std::string& folder) override;
  bool BuildCommandLine(std::string& arguments,
                        const VemraDental::DataModule::PatientDataRow* patient) override;
  bool PrepareImageFolder(const std::string& folder) override;
  bool CollectImages(const std::string& folder, uint32_t count) override;

  bool GetApplicationFolder(std::string& folder);
  bool GetScannerIniPath(std::string& path);

  // Called by the device once the writer is done with an image: frees its pixels and header and
  // deletes its raw file when its DICOM file was written (a raw file whose image was not stored
  // stays for the next acquisition to move aside).
  void ReleaseImage(ImageWord pixels, ImageWord header);

private:
  struct HeldImage
  {
    std::unique_ptr<std::vector<uint8_t>> pixels;
    std::unique_ptr<MerovaleRawImage> header;
  };
  std::map<ImageWord, HeldImage> held_;
};

} // namespace velor::acquisition
