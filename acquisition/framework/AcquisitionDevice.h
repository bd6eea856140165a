// The base of a plug-in module's one device object: the host callbacks, the module's folders, the
// device-wide capability values and the patient object (which owns the study object and through
// it the list of attached channels). It answers every capability call that the exports pass on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/framework/AcquisitionPatient.h"
#include "acquisition/interface/ObjectId.h"
#include "acquisition/interface/PluginInterface.h"
#include "acquisition/interface/PluginModuleConstants.h"

namespace VemraDental::DataModule {
class PatientDataSet;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

class AcquisitionChannel;

// The two values a device channel passes with each image to FinishImage and gets back in
// OnImageStored; wide enough to carry the owner of the image's memory.
using ImageWord = uintptr_t;

// Free bytes an image folder must offer to be accepted.
inline constexpr uint64_t kImageFolderMinimumFreeSpace = 50000000;

// The message handler every module starts with: an error message box with the caption.
int32_t DefaultMessageHandler(int32_t objectId, int32_t code, const char16_t* caption,
                              int32_t captionLength, const char16_t* text, int32_t textLength);

// name, "##", version, "##", date.
std::string FormatSubModuleVersion(const std::string& name, const std::string& version,
                                   const std::string& date);
// Copies the first min(list size, count) non-empty texts into their non-null buffers, cut to
// elementSize - 1 bytes; the number copied.
int32_t CopyStringsToBuffers(const std::vector<std::string>& list, char** buffers,
                             int32_t elementSize, int32_t count);
// The module's data folder below the machine's "AppDataPath" or the common application data
// folder followed by "TW"; both levels are created when missing.
bool GetModuleDataFolder(const std::string& moduleName, std::string& folder);

class AcquisitionDevice
{
public:
  explicit AcquisitionDevice(const PluginModuleConstants& module);
  AcquisitionDevice(const AcquisitionDevice&) = delete;
  AcquisitionDevice& operator=(const AcquisitionDevice&) = delete;

  // Called on the host's thread after each image was handed to the writer and stored or failed.
  virtual void OnImageStored(AcquisitionChannel* channel, ImageWord sourceWord,
                             ImageWord imageSource) = 0;
  // Appends the version entries of the device's outside program.
  virtual bool AddSubModuleVersions(std::vector<std::string>& list) = 0;
  virtual ~AcquisitionDevice();
  virtual bool Init(AcquisitionNotifyCallback notify);
  virtual int32_t ReportMessage(ObjectId objectId, int32_t code, const std::u16string& caption,
                                const std::u16string& text);
  virtual int32_t ReportMessageA(ObjectId objectId, int32_t code, const std::string& caption,
                                 const std::string& text);
  virtual bool Uninit();
  virtual int32_t GetCapability(ObjectId objectId, int32_t capability, int32_t valueType,
                                void* buffer, int32_t elementSize, int32_t count);
  virtual int32_t SetCapability(ObjectId objectId, int32_t capability, int32_t valueType,
                                void* value, int32_t elementSize, int32_t count);
  virtual uint32_t GetUserValue();
  virtual int32_t Acquire(ObjectId channelId);
  virtual int32_t Configure(ObjectId objectId);
  virtual void ThrowEvent(ObjectId objectId, int32_t event);
  virtual bool SetTraceLevel(uint32_t level);
  virtual std::string GetDeviceInfoText() = 0;
  virtual std::string GetModelName() = 0;
  virtual std::string GetManufacturerName() = 0;
  virtual bool SetConfigurationText(const std::string& text) = 0;
  // Called by Open after Init: registers the module's channel with AddChannel and throws event 0.
  virtual int32_t RegisterChannels() = 0;
  // Called by Uninit: removes the channel with RemoveChannel and throws event 0.
  virtual int32_t UnregisterChannels() = 0;

  bool AddChannel(AcquisitionChannel* channel, ObjectId channelId);
  bool RemoveChannel(AcquisitionChannel* channel);
  bool ResetCapabilities(ObjectId objectId);
  bool GetDataFolder(std::string& folder);
  bool SetImageFolder(const std::string& folder);
  bool CheckImageDirectory(const std::string& folder, uint64_t requiredBytes);
  bool GetSubModuleVersion(std::vector<std::string>& list);

  AcquisitionMessageHandler SetMessageHandler(AcquisitionMessageHandler handler);

  const PluginModuleConstants& GetModule() const { return module_; }
  ObjectId GetDeviceId() const { return deviceId_; }
  AcquisitionPatient& GetPatient() { return patient_; }
  const std::string& GetImageFolder() const { return imageFolder_; }
  const std::string& GetWorkFolder() const { return workFolder_; }
  const std::string& GetInstitutionName() const { return institutionName_; }
  const std::string& GetInstitutionAddress() const { return institutionAddress_; }
  const std::string& GetStationName() const { return stationName_; }
  const std::string& GetInstitutionalDepartmentName() const { return departmentName_; }
  const std::string& GetCharacterSetName() const { return charSetName_; }
  void* GetHostWindow() const { return hostWindow_; }
  const std::string& GetStoredText() const { return storedText_; }
  VemraDental::DataModule::PatientDataSet* GetPatientDataSet() const { return dataSet_.get(); }
  bool IsInitialized() const { return notify_ != nullptr; }

  // The module image counter: set to 0 with every study, one more for every finished image; it
  // numbers the DICOM files.
  uint32_t GetImageCounter() const { return imageCounter_; }
  void ResetImageCounter() { imageCounter_ = 0; }
  uint32_t NextImageCounter() { return ++imageCounter_; }
  // Image ids stay unique within one opening, whatever series or study the images belong to:
  // the host finds each image's file by its id.
  uint32_t NextImageIdNumber();

  // Image id -> full path of its DICOM file.
  void SetImageFileName(ObjectId imageId, const std::string& fileName);
  std::string GetImageFileName(ObjectId imageId) const;

private:
  int32_t GetDeviceCapability(int32_t capability, int32_t valueType, void* buffer,
                              int32_t elementSize, int32_t count);
  int32_t SetDeviceCapability(int32_t capability, int32_t valueType, void* value);

  const PluginModuleConstants& module_;
  ObjectId deviceId_;
  AcquisitionMessageHandler messageHandler_ = DefaultMessageHandler;
  AcquisitionNotifyCallback notify_ = nullptr;
  std::string imageFolder_;
  std::string workFolder_;
  std::string institutionName_;
  std::string institutionAddress_;
  std::string stationName_;
  std::string departmentName_;
  std::string storedText_;
  std::string charSetName_;
  void* hostWindow_ = nullptr;
  AcquisitionPatient patient_;

  uint32_t userValue_ = 0;
  std::unique_ptr<VemraDental::DataModule::PatientDataSet> dataSet_;
  std::map<uint32_t, std::string> imageNames_;
  uint32_t imageCounter_ = 0;
  uint32_t imageIdNumber_ = 0;
};

} // namespace velor::acquisition
