// The computed-radiography layer over the acquisition channel: every image is a CR image, and one
// channel keeps one DICOM series per modality (intraoral, panoramic, cephalometric, none of these).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "acquisition/framework/AcquisitionChannel.h"
#include "foundations/datamodule/text/UIDDataType.h"

namespace velor::acquisition {

// Modalities of a plate image as the device channels classify them.
enum CrModality : int
{
  kModalityNone = 0,
  kModalityIntraoral = 1,
  kModalityPanoramic = 2,
  kModalityCephalometric = 3,
};

// The numbering of one modality's series inside the channel.
struct ModalitySeries
{
  VemraDental::DataModule::UIDDataType seriesInstanceUid;
  int32_t seriesNumber = 0;
  uint16_t imageNumber = 0;
  uint16_t imagesInAcquisition = 0;
  uint16_t acquisitionNumber = 0;
};

class AcquisitionChannelCR : public AcquisitionChannel
{
public:
  VemraDental::DataModule::SOPClass::Enum GetImageClass() override;
  VemraDental::DataModule::Modality::Enum GetSensorKind() override;
  bool AfterImageAttributes(VXBuffer2D& image, VemraDental::DataModule::InstanceDataRow* instance,
                            ImageWord imageSource) override;
  bool BeforeImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                             VemraDental::DataModule::SeriesDataRow* series,
                             ImageWord imageSource) override;
  bool StoreImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource,
                  VemraDental::DataModule::PatientDataSet* dataSet,
                  VemraDental::DataModule::InstanceDataRow* instance, ObjectId imageId,
                  const std::string& fileName) override;
  bool NeedsInverseLut() override;
  bool Attach(AcquisitionDevice* device, VemraDental::DataModule::PatientDataSet* dataSet,
              VemraDental::DataModule::StudyDataRow* study, int32_t seriesNumber) override;
  bool Acquire() override;
  bool FinishImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource) override;
  // 1 intraoral, 2 panoramic, 3 cephalometric, 0 none of these.
  virtual int GetModality(ImageWord imageSource) = 0;

  // For an intraoral CR image: the first primary anatomic structure becomes the maxillary right
  // central incisor (T-54280), without modifiers.
  void SetIntraoralAnatomy(VemraDental::DataModule::InstanceDataRow* instance,
                           ImageWord imageSource);

  // For the device's OnImageStored: whether the scanner program's files of the image handed over
  // with this image source may go. Only when the writer has just written its DICOM file (a file
  // of the same name may be left from an earlier acquisition and proves nothing) and the host did
  // not refuse the image; otherwise they stay, so that nothing of it is lost. Forgets the image.
  bool CanDeleteImageSource(ImageWord imageSource);
  // Whether the image was handed to the writer and OnImageStored has not yet come back for it.
  bool IsPendingWrite(ImageWord imageSource) const { return storedFiles_.count(imageSource) != 0; }

  const ModalitySeries& GetModalitySeries(int modality) const { return series_.at(modality); }

private:
  std::array<ModalitySeries, 4> series_;
  std::map<ImageWord, ObjectId> storedFiles_; // image source -> image id, until stored
  int currentModality_ = -1;                  // whose values the series row carries
};

} // namespace velor::acquisition
