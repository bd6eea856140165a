// The base of a plug-in's acquisition channel, the object the host names in Acquire. It creates
// the series and equipment rows of its images under the current study, runs one acquisition
// (folder check, writer start, the device-specific acquisition, writer stop), turns every image
// the device-specific code delivers into an instance row that the writer thread stores as a
// DICOM file, and answers the channel and image capabilities.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/interface/ObjectId.h"
#include "foundations/datamodule/text/date_time.h"
#include "foundations/datamodule/vocabularies/Modality.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

class BufferTools;
class VXBuffer2D;

namespace VemraDental::DataModule {
class EquipmentDataRow;
class InstanceDataRow;
class PatientDataSet;
class SeriesDataRow;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

// Every optional step of the correction sequence.
inline constexpr uint32_t kAllCorrectionFlags = 2046;

class AcquisitionChannel
{
public:
  AcquisitionChannel();
  AcquisitionChannel(const AcquisitionChannel&) = delete;
  AcquisitionChannel& operator=(const AcquisitionChannel&) = delete;

  // The data model's SOP class of the images.
  virtual VemraDental::DataModule::SOPClass::Enum GetImageClass() = 0;
  // The data model's modality of the series.
  virtual VemraDental::DataModule::Modality::Enum GetSensorKind() = 0;
  // At the first image of every acquisition, after the equipment texts are filled.
  virtual bool ImportPatientData(VemraDental::DataModule::EquipmentDataRow* equipment,
                                 ImageWord imageSource) = 0;
  // The last step before storing.
  virtual bool AfterImageAttributes(VXBuffer2D& image,
                                    VemraDental::DataModule::InstanceDataRow* instance,
                                    ImageWord imageSource) = 0;
  // Device-specific image attributes.
  virtual bool FillImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                                   ImageWord imageSource) = 0;
  virtual bool BeforeImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                                     VemraDental::DataModule::SeriesDataRow* series,
                                     ImageWord imageSource);
  virtual bool StoreImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource,
                          VemraDental::DataModule::PatientDataSet* dataSet,
                          VemraDental::DataModule::InstanceDataRow* instance, ObjectId imageId,
                          const std::string& fileName);
  virtual bool ApplyCorrections(BufferTools* tools, VXBuffer2D& image, ImageWord imageSource,
                                const std::string& fileName);
  virtual bool CorrectionStepHook(BufferTools* tools, VXBuffer2D& image, ImageWord imageSource,
                                  uint32_t step);
  virtual bool CorrectionStepDoneHook(const std::string& parameterFileName, BufferTools* tools,
                                      VXBuffer2D& image, ImageWord imageSource, uint32_t step);
  virtual bool NeedsInverseLut();
  virtual uint64_t GetMinimumFreeSpace();
  // The device-specific acquisition: calls FinishImage for every image it produces.
  virtual bool StartAcquisition() = 0;
  virtual void StopWriter();
  virtual ~AcquisitionChannel();
  virtual bool Attach(AcquisitionDevice* device, VemraDental::DataModule::PatientDataSet* dataSet,
                      VemraDental::DataModule::StudyDataRow* study, int32_t seriesNumber);
  virtual bool Detach(VemraDental::DataModule::PatientDataSet* dataSet);
  virtual bool Acquire();
  virtual uint32_t GetDeviceTypeCode();
  virtual std::string GetName() = 0;
  // image is modified in place; the two words go back to the device's OnImageStored.
  virtual bool FinishImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource);
  virtual bool SetCorrectionFlags(uint32_t flags);
  virtual int32_t GetCapability(int32_t capability, int32_t valueType, void* buffer,
                                int32_t elementSize, int32_t count);
  virtual int32_t GetImageCapability(ObjectId imageId, int32_t capability, int32_t valueType,
                                     void* buffer, int32_t elementSize, int32_t count);
  virtual int32_t SetCapability(int32_t capability, int32_t valueType, void* value,
                                int32_t elementSize, int32_t count);
  virtual bool SetSensorOption(uint32_t value);
  // Hooks for channels of other plug-ins; the framework refuses them.
  virtual bool SetValue1000A(uint32_t value);
  virtual bool GetValue1000B(uint32_t& value);
  virtual bool GetValue10009(uint32_t& value);
  virtual bool SetValue10009(uint32_t value);
  virtual bool GetText10008(std::string& text);
  virtual bool GetText10010(std::string& text);
  virtual bool SetPointer1000D(void* pointer);
  virtual bool SetPointer1000E(void* pointer);
  virtual bool Execute1000F();

  // Stores the state and tells the host (event 3) when it changed. Enabled starts an
  // acquisition that no stop has been asked of yet.
  bool SetSensorState(uint32_t state);
  // The host gives up the running acquisition (a set of the sensor state to disabled, which may
  // come from any thread): the device-specific acquisition ends soon, as a failed one. Nothing
  // happens while no acquisition runs.
  void RequestStop();
  // Whether the host gave up the running acquisition.
  bool StopRequested() const;
  void EnablePostCorrections(bool on);
  void MakeImageFileName(std::string& name, ObjectId imageId);
  bool ApplyInverseLut(BufferTools* tools, VXBuffer2D& image);
  // The writer's result for one image of this channel, told before the device's OnImageStored.
  void NoteImageWritten(bool written)
  {
    if (!written)
      ++unwrittenImages_;
  }
  // Images of the current (or last) acquisition whose DICOM file could not be written.
  uint32_t GetUnwrittenImages() const { return unwrittenImages_; }
  // The host did not take the image (told from inside its stored-image event): the device keeps
  // the scanner's files of it when the writer hands it back (see AcquisitionChannelCR).
  bool KeepImageSource(ObjectId imageId)
  {
    keptSources_.insert(imageId);
    return true;
  }
  // Whether the host asked to keep the image's source; forgets the request.
  bool TakeKeepImageSource(ObjectId imageId) { return keptSources_.erase(imageId) != 0; }

  ObjectId GetChannelId() const { return channelId_; }
  void SetChannelId(ObjectId id) { channelId_ = id; }
  AcquisitionDevice* GetDevice() const { return device_; }
  VemraDental::DataModule::SeriesDataRow* GetSeriesRow() const { return seriesRow_; }
  VemraDental::DataModule::EquipmentDataRow* GetEquipmentRow() const { return equipmentRow_; }
  uint32_t GetSensorState() const;
  uint32_t GetCorrectionFlags() const { return correctionFlags_; }
  bool ArePostCorrectionsEnabled() const { return postCorrections_; }

protected:
  // Counters that a channel with several series per acquisition swaps in and out around
  // FinishImage.
  uint16_t acquisitionNumber_ = 0;
  uint16_t imagesInAcquisition_ = 0;
  uint16_t imageNumber_ = 0;
  VemraDental::DataModule::date_time acquisitionTime_;

private:
  ObjectId channelId_ = kInvalidObjectId;
  AcquisitionDevice* device_ = nullptr;
  VemraDental::DataModule::SeriesDataRow* seriesRow_ = nullptr;
  VemraDental::DataModule::EquipmentDataRow* equipmentRow_ = nullptr;
  // The sensor state and the stop asked of the acquisition that it marks as running; guarded by
  // stateLock_, as the host asks the stop from another thread.
  mutable std::mutex stateLock_;
  uint32_t sensorState_ = 1;
  bool stopRequested_ = false;
  uint32_t sensorOption_ = 0;
  uint32_t value1000A_ = 1;
  bool postCorrections_ = false;
  uint32_t correctionFlags_ = 0;
  uint32_t unwrittenImages_ = 0;
  std::set<ObjectId> keptSources_;
};

} // namespace velor::acquisition
