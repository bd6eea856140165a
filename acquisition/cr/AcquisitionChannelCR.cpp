#include "acquisition/cr/AcquisitionChannelCR.h"

#include "acquisition/framework/EventLock.h"
#include "acquisition/framework/RunnableWriter.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace velor::acquisition {

namespace {

using namespace VemraDental::DataModule;

constexpr int kSeriesUidKind = 3;
// The tooth-number value of the maxillary right central incisor.
constexpr unsigned kCentralIncisor = 8;

int ValidModality(int modality)
{
  return modality >= kModalityNone && modality <= kModalityCephalometric ? modality : kModalityNone;
}

} // namespace

SOPClass::Enum AcquisitionChannelCR::GetImageClass()
{
  return SOPClass::ComputedRadiographyImageStorage;
}

Modality::Enum AcquisitionChannelCR::GetSensorKind()
{
  return Modality::CR;
}

bool AcquisitionChannelCR::AfterImageAttributes(VXBuffer2D&, InstanceDataRow*, ImageWord)
{
  return true;
}

bool AcquisitionChannelCR::BeforeImageAttributes(InstanceDataRow*, SeriesDataRow*, ImageWord)
{
  return true;
}

bool AcquisitionChannelCR::StoreImage(VXBuffer2D& image, ImageWord sourceWord,
                                      ImageWord imageSource, PatientDataSet* dataSet,
                                      InstanceDataRow* instance, ObjectId imageId,
                                      const std::string& fileName)
{
  storedFiles_[imageSource] = imageId;
  return AcquisitionChannel::StoreImage(image, sourceWord, imageSource, dataSet, instance, imageId,
                                        fileName);
}

bool AcquisitionChannelCR::CanDeleteImageSource(ImageWord imageSource)
{
  const auto found = storedFiles_.find(imageSource);
  if (found == storedFiles_.end())
    return false;
  const bool refused = TakeKeepImageSource(found->second);
  storedFiles_.erase(found);
  // The writer's own result for this image, not a file that happens to lie at its name.
  const bool written = GetDevice() != nullptr && GetDevice()->LastImageStoreSucceeded();
  return written && !refused;
}

bool AcquisitionChannelCR::NeedsInverseLut()
{
  return true;
}

bool AcquisitionChannelCR::Attach(AcquisitionDevice* device, PatientDataSet* dataSet,
                                  StudyDataRow* study, int32_t seriesNumber)
{
  if (!AcquisitionChannel::Attach(device, dataSet, study, seriesNumber))
    return false;
  currentModality_ = -1;
  for (size_t m = 0; m < series_.size(); ++m) {
    ModalitySeries& entry = series_[m];
    entry.imageNumber = 0;
    entry.imagesInAcquisition = 0;
    entry.acquisitionNumber = 0;
    entry.seriesNumber = static_cast<int32_t>(m) + seriesNumber;
    // A value, not a default, so that every image of the series carries it.
    entry.seriesInstanceUid.SetValue(GenerateUID(kSeriesUidKind, ""));
  }
  return true;
}

bool AcquisitionChannelCR::Acquire()
{
  for (ModalitySeries& entry : series_) {
    ++entry.acquisitionNumber;
    entry.imagesInAcquisition = 0;
  }
  const bool result = AcquisitionChannel::Acquire();
  // An acquisition counts for a modality only when it gave an image of it.
  for (ModalitySeries& entry : series_)
    if (entry.imagesInAcquisition == 0)
      --entry.acquisitionNumber;
  return result;
}

bool AcquisitionChannelCR::FinishImage(VXBuffer2D& image, ImageWord sourceWord,
                                       ImageWord imageSource)
{
  const int m = ValidModality(GetModality(imageSource));
  // The series and equipment rows are shared by the modalities and written by the writer thread
  // as they are when it gets to an image: before they change for another modality, the images
  // queued so far are written, so that each file carries its own series.
  if (m != currentModality_ && TheFileWriter().IsRunning()) {
    StopWriter();
    TheFileWriter().StartFileWriter();
  }
  currentModality_ = m;
  ModalitySeries& entry = series_[static_cast<size_t>(m)];
  imagesInAcquisition_ = entry.imagesInAcquisition;
  acquisitionNumber_ = entry.acquisitionNumber;
  imageNumber_ = entry.imageNumber;
  if (SeriesDataRow* series = GetSeriesRow()) {
    // The writer may be writing an earlier image of this series from these very rows.
    EventLock lock(TheFileWriter().GetDataSetLock());
    series->BodyPartExamined.Clear();
    if (m == kModalityIntraoral || m == kModalityPanoramic)
      series->BodyPartExamined = BodyPart::JAW;
    else if (m == kModalityCephalometric)
      series->BodyPartExamined = BodyPart::SKULL;
    if (auto* cr = dynamic_cast<CrSeriesDataRow*>(series)) {
      // A plate of a kind the scanner does not name has no plate type, not the last plate's.
      static const char* const kPlateTypes[] = {nullptr, "Vemra IO", "Vemra PANO", "Vemra CEPH"};
      if (m != kModalityNone) {
        cr->PlateType.SetText(kPlateTypes[m]);
      } else {
        cr->PlateType.Clear();
        cr->PlateType.SetPresent(false);
      }
    }
    series->SeriesInstanceUID = entry.seriesInstanceUid;
    series->SeriesNumber.SetValue(entry.seriesNumber);
  }

  const bool result = AcquisitionChannel::FinishImage(image, sourceWord, imageSource);

  entry.imagesInAcquisition = imagesInAcquisition_;
  entry.acquisitionNumber = acquisitionNumber_;
  entry.imageNumber = imageNumber_;
  return result;
}

void AcquisitionChannelCR::SetIntraoralAnatomy(InstanceDataRow* instance, ImageWord imageSource)
{
  auto* image = dynamic_cast<CrImageDataRow*>(instance);
  if (image == nullptr || GetModality(imageSource) != kModalityIntraoral)
    return;
  auto& structure = image->PrimaryAnatomicStructureSequence[0];
  structure.Modifiers.Clear();
  structure.SetFromValue(kCentralIncisor);
}

} // namespace velor::acquisition
