// The PX5120 channel: moves leftover DICOM files out of the program's "Ready" folder, starts the
// quality-control program with the patient, and reads as many of its DICOM files as its exit
// code announces, each into an image of its own.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "acquisition/cr/AcquisitionChannelCR.h"
#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"

namespace velor::acquisition {

class TarvoChannel : public AcquisitionChannelCR, public ExternalAcquisitionProcessInterface
{
public:
  TarvoChannel();
  ~TarvoChannel() override;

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

  // Called by the device once the writer is done with an image: deletes the program's file when
  // the image's DICOM file was written (otherwise it stays in "Ready" for the next acquisition to
  // move aside), and frees the data set read from it.
  void ReleaseImage(ImageWord path, ImageWord dataSet);

private:
  struct HeldImage;
  std::map<ImageWord, std::unique_ptr<HeldImage>> held_;
};

} // namespace velor::acquisition
