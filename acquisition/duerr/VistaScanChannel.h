// The VistaScan channel: writes a job file for the VistaScan program, starts the program in its
// easy mode, waits for its configuration process, and hands over every image of its job (raw
// ".xyz" or bitmap ".bmp" with its ".dat" description).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "acquisition/cr/AcquisitionChannelCR.h"
#include "acquisition/cr/ExternalAcquisitionProcessInterface.h"
#include "foundations/imaging/VXImage.h"

namespace velor::acquisition {

class VistaScanChannel : public AcquisitionChannelCR, public ExternalAcquisitionProcessInterface
{
public:
  bool ImportPatientData(VemraDental::DataModule::EquipmentDataRow* equipment,
                         ImageWord imageSource) override;
  bool FillImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                           ImageWord imageSource) override;
  bool StartAcquisition() override;
  std::string GetName() override;
  // Panoramic images are mirrored left to right first.
  bool FinishImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource) override;
  int GetModality(ImageWord imageSource) override;
  // After the writer is done with an image: frees it and deletes its four scanner files (.xyz,
  // .bmp, .dat, .txt) when its DICOM file was written; otherwise the files stay.
  virtual void DeleteScanFiles(ImageWord image, ImageWord base);

  bool StopRequested() const override { return AcquisitionChannel::StopRequested(); }
  bool GetApplicationPathName(std::string& path) override;
  bool GetTempDir(std::string& folder) override;
  bool BuildCommandLine(std::string& arguments,
                        const VemraDental::DataModule::PatientDataRow* patient) override;
  bool CollectImages(const std::string& folder, uint32_t count) override;
  bool LaunchProcess(uint32_t& exitCode, const std::string& path,
                     const std::string& arguments) override;
  bool PrepareImageFolder(const std::string& folder) override;

  bool CreateScanJob(const std::string& imageFolder) { return PrepareImageFolder(imageFolder); }
  bool CollectScanImages(const std::string& folder) { return CollectImages(folder, 0); }
  bool ReadImageSpacing(VemraDental::DataModule::InstanceDataRow* instance, ImageWord base);

  const std::string& GetJobFilePath() const { return jobFilePath_; }
  const std::string& GetJobIdentifier() const { return jobIdentifier_; }

private:
  bool HandOver(std::unique_ptr<VXImage> image, const std::string& base);

  struct HeldImage
  {
    std::unique_ptr<VXImage> image;
    std::unique_ptr<std::string> base;
  };
  std::map<ImageWord, HeldImage> held_;
  std::string jobFilePath_;
  std::string jobIdentifier_;
};

} // namespace velor::acquisition
