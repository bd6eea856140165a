/*
 * Runs the acquisition life cycle that device-specific channels build on. Attach must succeed
 * first, because it creates the series and equipment rows that FinishImage refuses to work
 * without. Acquire then holds the sensor state at enabled while StartAcquisition runs, and that
 * device code calls FinishImage for its images, which prepares the pixels, adds an instance row
 * and queues the file with the shared writer. Writer results come back as a count of unwritten
 * images, which Acquire reads after stopping the writer. The sensor state and the stop request
 * share one mutex because the host may give up from another thread, and the capability methods
 * turn host requests into calls on hooks and fields.
 */
#include "acquisition/framework/AcquisitionChannel.h"

#include <cstring>

#include "acquisition/framework/DataSetRows.h"
#include "acquisition/framework/EventLock.h"
#include "acquisition/framework/HostText.h"
#include "acquisition/framework/ImageSteps.h"
#include "acquisition/framework/RunnableWriter.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/text/TextFitting.h"
#include "foundations/datamodule/text/UIDGenerator.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::acquisition {

using namespace VemraDental::DataModule;

namespace {

// First argument of GenerateUID: Attach uses the series kind, FinishImage the instance kind, and
// MakeImageFileName the study kind when it has to replace a malformed study UID.
constexpr int kSeriesUidKind = 3;
constexpr int kInstanceUidKind = 2;
constexpr int kStudyUidKind = 4;

// Copies bytes, so the host's buffer needs no particular alignment. It writes four bytes without
// looking at a length; the caller must provide at least that much room.
void WriteUInt32(void* buffer, uint32_t value)
{
  std::memcpy(buffer, &value, sizeof value);
}

// Counterpart of WriteUInt32: value must point to four readable bytes, aligned or not.
// SetCapability checks the value type before it calls this.
uint32_t ReadUInt32(const void* value)
{
  uint32_t number = 0;
  std::memcpy(&number, value, sizeof number);
  return number;
}

// The Specific Character Set values of a host character-set name.
const char* SpecificCharacterSetOf(const std::string& charSetName)
{
  // A backslash separates the values of this attribute, and FinishImage passes the same separator
  // to FromString, so the Japanese string becomes two values.
  switch (HostCharSetFromName(charSetName)) {
  case HostCharSet::Western:
    return "ISO_IR 100";
  case HostCharSet::Japanese:
    return "ISO 2022 IR 13\\ISO 2022 IR 87";
  case HostCharSet::Korean:
    // The leading backslash makes the first value empty, which in DICOM stands for the default
    // character repertoire; the Korean set follows as the second value.
    return "\\ISO 2022 IR 149";
  case HostCharSet::Chinese:
    return "GB18030";
  case HostCharSet::Unicode:
  // A name that maps to none of the sets above is declared as UTF-8, just like Unicode.
  default:
    return "ISO_IR 192";
  }
}

} // namespace

AcquisitionChannel::AcquisitionChannel()
{
  // Corrections start switched off: until a channel calls EnablePostCorrections(true), FinishImage
  // skips ApplyCorrections and the host can neither read nor set the correction flags.
  EnablePostCorrections(false);
}

AcquisitionChannel::~AcquisitionChannel() = default;

bool AcquisitionChannel::BeforeImageAttributes(InstanceDataRow*, SeriesDataRow*, ImageWord)
{
  return true;
}

bool AcquisitionChannel::StoreImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource,
                                    PatientDataSet* dataSet, InstanceDataRow* instance,
                                    ObjectId imageId, const std::string& fileName)
{
  // The result only says how the hand-over to the writer went, and FinishImage returns it. A file
  // that fails later is reported through NoteImageWritten, which is why the channel itself is
  // passed along.
  return TheFileWriter().AddImage(device_, this, image, sourceWord, imageSource, dataSet, instance,
                                  imageId, fileName);
}

bool AcquisitionChannel::CorrectionStepHook(BufferTools*, VXBuffer2D&, ImageWord, uint32_t)
{
  return true;
}

bool AcquisitionChannel::CorrectionStepDoneHook(const std::string&, BufferTools*, VXBuffer2D&,
                                                ImageWord, uint32_t)
{
  return true;
}

bool AcquisitionChannel::NeedsInverseLut()
{
  return false;
}

uint64_t AcquisitionChannel::GetMinimumFreeSpace()
{
  return kImageFolderMinimumFreeSpace;
}

void AcquisitionChannel::StopWriter()
{
  TheFileWriter().StopFileWriter();
}

// Also serves as a re-attach: rows of an earlier attachment are removed before new ones are made.
// With a null data set the channel ends up detached and the result is false.
bool AcquisitionChannel::Attach(AcquisitionDevice* device, PatientDataSet* dataSet,
                                StudyDataRow* study, int32_t seriesNumber)
{
  // Set before Detach, whose change of the sensor state may raise an event; that event goes to the
  // new device.
  device_ = device;
  Detach(dataSet);
  if (!dataSet) {
    return false;
  }
  seriesRow_ = dataSet->NewSeriesRow(GetImageClass());
  equipmentRow_ = dataSet->NewEquipmentRow(GetImageClass());
  // Both rows or neither: FinishImage tests the two pointers, so a half-made pair must not stay
  // behind.
  if (!seriesRow_ || !equipmentRow_) {
    seriesRow_ = nullptr;
    equipmentRow_ = nullptr;
    return false;
  }
  imageNumber_ = 0;
  imagesInAcquisition_ = 0;
  acquisitionNumber_ = 0;
  seriesRow_->SeriesDateTime.SetValue(date_time::Now());
  // A value, not a default, so that every image of the series carries it.
  seriesRow_->SeriesInstanceUID.SetValue(GenerateUID(kSeriesUidKind, ""));
  seriesRow_->SeriesNumber.SetValue(seriesNumber);
  seriesRow_->Modality = GetSensorKind();
  // The series has to hang under the study before the equipment row can be added beneath the
  // series.
  dataSet->AddSeriesRow(study, seriesRow_, true);
  dataSet->AddEquipmentRow(seriesRow_, equipmentRow_, true);
  return true;
}

bool AcquisitionChannel::Detach(PatientDataSet*)
{
  SetSensorState(SensorState::Disabled);
  bool result = true;
  // The equipment row goes before the series row because it is the child of that series. Each
  // pointer is cleared whatever the removal returned, so a second Detach finds nothing to remove.
  if (equipmentRow_) {
    result = RemoveRowFromDataSet(equipmentRow_);
    equipmentRow_ = nullptr;
  }
  if (seriesRow_) {
    result = RemoveRowFromDataSet(seriesRow_);
    seriesRow_ = nullptr;
  }
  return result;
}

// Blocks until the device code has returned and the writer has been stopped. The sensor state
// found on entry is put back on every path; if the folder check or the writer start failed, it
// never changed and no event is sent.
bool AcquisitionChannel::Acquire()
{
  const uint32_t savedState = GetSensorState();
  bool result = false;
  if (!device_ || !device_->CheckImageDirectory(device_->GetImageFolder(), GetMinimumFreeSpace())) {
    VX_TRACE(TraceLog::ERROR)("Problem with working directory \n");
  } else {
    // The number is used up even if the writer then fails to start. The failure count and the
    // kept-source requests are reset before the writer starts, as both get filled while it works.
    ++acquisitionNumber_;
    imagesInAcquisition_ = 0;
    unwrittenImages_ = 0;
    keptSources_.clear();
    if (!TheFileWriter().StartFileWriter()) {
      VX_TRACE(TraceLog::ERROR)("StartFileWriter() failed!");
    } else {
      const std::string name = GetName();
      VX_TRACE(TraceLog::INFORMATION)("Start an acquisiton on channel %s", name.c_str());
      // Must come before StartAcquisition: enabling clears a stop left over from an earlier run,
      // and RequestStop ignores the host while the state is anything else.
      SetSensorState(SensorState::Enabled);
      result = StartAcquisition();
      if (!result) {
        VX_TRACE(TraceLog::ERROR)("Acquisition Failed on channel %s", name.c_str());
      }
      StopWriter();
      // An image whose DICOM file was not written is a failed image, whatever the device code
      // made of it: the host must not take the acquisition for a complete one.
      if (unwrittenImages_ > 0) {
        VX_TRACE(TraceLog::ERROR)
        ("%u image(s) of channel %s not written", static_cast<unsigned>(unwrittenImages_),
         name.c_str());
        result = false;
      }
    }
  }
  SetSensorState(savedState);
  return result;
}

uint32_t AcquisitionChannel::GetDeviceTypeCode()
{
  switch (GetSensorKind()) {
  case Modality::CR:
    return DeviceFamily::ComputedRadiography;
  case Modality::OT:
    return DeviceFamily::SecondaryCapture;
  case Modality::ES:
  case Modality::XC:
    return DeviceFamily::VisibleLight;
  case Modality::IO:
    return DeviceFamily::Intraoral;
  case Modality::PX:
    return DeviceFamily::Panoramic;
  default:
    // Any other modality gives all bits set. GetCapability still reports success for it, so the
    // host has to recognise this value itself.
    return 0xFFFFFFFFu;
  }
}

// Called by StartAcquisition for each image. Without a device, data set or rows it returns false
// before any counter moves. Failed pixel steps and the results of the attribute hooks do not stop
// the image from being stored.
bool AcquisitionChannel::FinishImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource)
{
  PatientDataSet* dataSet = device_ ? device_->GetPatientDataSet() : nullptr;
  if (!dataSet || !seriesRow_ || !equipmentRow_) {
    return false;
  }
  // The device counter moves before MakeImageFileName reads it for the file name. imageNumber_
  // runs on through the series while imagesInAcquisition_ restarts in Acquire: acquisitions of 3
  // and 2 images get instance numbers 1 to 5 and acquisition numbers 1, 1, 1, 2, 2.
  device_->NextImageCounter();
  ++imagesInAcquisition_;
  ++imageNumber_;

  // Done once per acquisition, so its images share one acquisition time, and texts the host
  // changed since the last acquisition are picked up. An empty host text leaves the row's present
  // value alone.
  if (imagesInAcquisition_ == 1) {
    acquisitionTime_ = date_time::Now();
    const std::string& charSet = device_->GetCharacterSetName();
    auto setIfAny = [&](WStringDataType& value, const std::string& hostText, const char* name) {
      if (!hostText.empty()) {
        value.SetText(HostTextToUtf8(hostText, charSet, name));
      }
    };
    setIfAny(equipmentRow_->Manufacturer, device_->GetManufacturerName(), "Manufacturer");
    setIfAny(equipmentRow_->InstitutionName, device_->GetInstitutionName(), "Institution Name");
    setIfAny(equipmentRow_->InstitutionAddress, device_->GetInstitutionAddress(),
             "Institution Address");
    setIfAny(equipmentRow_->StationName, device_->GetStationName(), "Station Name");
    setIfAny(equipmentRow_->InstitutionalDepartmentName, device_->GetInstitutionalDepartmentName(),
             "Institutional Department Name");
    setIfAny(equipmentRow_->ManufacturersModelName, device_->GetModelName(),
             "Manufacturer's Model Name");
    std::vector<std::string> versions;
    device_->GetSubModuleVersion(versions);
    for (size_t i = 0; i < versions.size(); ++i) {
      equipmentRow_->SoftwareVersions[static_cast<unsigned>(i)].SetText(versions[i]);
    }
    ImportPatientData(equipmentRow_, imageSource);
  }

  BufferTools* tools = GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
  // The id carries the channel, which GetImageCapability later gets back with ChannelOf.
  const ObjectId imageId = MakeImageId(channelId_, device_->NextImageIdNumber());
  std::string fileName;
  MakeImageFileName(fileName, imageId);
  if (postCorrections_) {
    ApplyCorrections(tools, image, imageSource, fileName);
  }
  if (!RemoveVXBufferPadding(image)) {
    VX_TRACE(TraceLog::ERROR)("RemoveVXBufferPadding failed!\n");
  }
  if (!SaturateImage(tools, image, image.GetMinValue(), image.GetMaxValue(true),
                     image.GetMinValue(), image.GetMaxValue(true))) {
    VX_TRACE(TraceLog::ERROR)("SaturateBufferInPlace failed!\n");
  }
  if (NeedsInverseLut()) {
    ApplyInverseLut(tools, image);
  }

  InstanceDataRow* instance = nullptr;
  {
    // The writer thread works on the same data set, so the row is created and linked under its
    // lock. BeforeImageAttributes overrides run with that lock held and should stay short. If no
    // row can be made, the counters have already moved and the image number is skipped.
    EventLock lock(TheFileWriter().GetDataSetLock());
    instance = dataSet->NewInstanceRow(GetImageClass());
    if (!instance) {
      return false;
    }
    dataSet->AddInstanceRow(seriesRow_, instance, true);
    BeforeImageAttributes(instance, seriesRow_, imageSource);
  }
  instance->InstanceCreationDateTime.SetValue(date_time::Now());
  instance->SOPInstanceUID.SetValue(GenerateUID(kInstanceUidKind, ""));
  instance->SpecificCharacterSet.FromString(SpecificCharacterSetOf(device_->GetCharacterSetName()),
                                            "\\");
  instance->InstanceNumber.SetValue(imageNumber_);
  // Only image rows have these two attributes; other instance classes go on without them.
  if (auto* row = dynamic_cast<ImageDataRow*>(instance)) {
    row->AcquisitionNumber.SetValue(acquisitionNumber_);
    row->AcquisitionDateTime.SetValue(acquisitionTime_);
  }
  // The device-specific hooks run after the common values are set, so they can replace them.
  // AfterImageAttributes also gets the pixels and is the last chance to change either before
  // StoreImage.
  FillImageAttributes(instance, imageSource);
  AfterImageAttributes(image, instance, imageSource);
  return StoreImage(image, sourceWord, imageSource, dataSet, instance, imageId, fileName);
}

bool AcquisitionChannel::SetCorrectionFlags(uint32_t flags)
{
  if (!postCorrections_) {
    return false;
  }
  correctionFlags_ = flags;
  return true;
}

int32_t AcquisitionChannel::GetCapability(int32_t capability, int32_t valueType, void* buffer,
                                          int32_t elementSize, int32_t count)
{
  // Multiplied in 64 bits: 65536 elements of 65536 bytes give 4294967296, which a 32-bit product
  // could not hold.
  const int64_t length = static_cast<int64_t>(elementSize) * count;
  // Calls through a member pointer still dispatch virtually, so a derived channel's override
  // answers. The text is copied even when the hook returns false; the host must go by the result.
  auto copyHookText = [&](bool (AcquisitionChannel::*hook)(std::string&)) {
    std::string text;
    const bool ok = (this->*hook)(text);
    CopyTextCut(text, static_cast<char*>(buffer), static_cast<size_t>(length));
    return ok ? 1 : 0;
  };
  switch (capability) {
  case Capability::Name:
    if (valueType != ValueType::String) {
      return 0;
    }
    CopyTextCut(GetName(), static_cast<char*>(buffer), static_cast<size_t>(length));
    return 1;
  case Capability::Channels:
    WriteUInt32(buffer, static_cast<uint32_t>(channelId_));
    return 1;
  case Capability::CorrectionFlags:
    if (valueType != ValueType::UI4 || !postCorrections_) {
      return 0;
    }
    WriteUInt32(buffer, correctionFlags_);
    return 1;
  case Capability::SensorState:
    if (valueType != ValueType::UI4) {
      return 0;
    }
    WriteUInt32(buffer, GetSensorState());
    return 1;
  case Capability::SensorOption:
    if (valueType != ValueType::UI4) {
      return 0;
    }
    WriteUInt32(buffer, sensorOption_);
    return 1;
  case Capability::ChannelText10008:
    return valueType == ValueType::String ? copyHookText(&AcquisitionChannel::GetText10008) : 0;
  case Capability::ChannelValue10009: {
    if (valueType != ValueType::UI4) {
      return 0;
    }
    uint32_t value = 0;
    const bool ok = GetValue10009(value);
    // Written even if the hook refuses, so the host then finds 0 along with the result 0.
    // ChannelValue1000B below leaves the buffer untouched in that case.
    WriteUInt32(buffer, value);
    return ok ? 1 : 0;
  }
  case Capability::ChannelValue1000A:
    if (valueType != ValueType::UI4) {
      return 0;
    }
    WriteUInt32(buffer, value1000A_);
    return 1;
  case Capability::ChannelValue1000B: {
    uint32_t value = 0;
    if (valueType != ValueType::UI4 || !GetValue1000B(value)) {
      return 0;
    }
    WriteUInt32(buffer, value);
    return 1;
  }
  case Capability::ChannelText10010:
    return valueType == ValueType::String ? copyHookText(&AcquisitionChannel::GetText10010) : 0;
  case Capability::DeviceTypeCode:
    if (valueType != ValueType::UI4) {
      return 0;
    }
    WriteUInt32(buffer, GetDeviceTypeCode());
    return 1;
  default:
    return 0;
  }
}

int32_t AcquisitionChannel::GetImageCapability(ObjectId imageId, int32_t capability,
                                               int32_t valueType, void* buffer, int32_t elementSize,
                                               int32_t count)
{
  const int64_t length = static_cast<int64_t>(elementSize) * count;
  if (capability == Capability::Name && valueType == ValueType::String) {
    // The device knows the name because MakeImageFileName registered it under this id.
    const std::string name = device_ ? device_->GetImageFileName(imageId) : std::string();
    // A name that does not fit is not handed out: the host would open a cut path.
    if (static_cast<int64_t>(name.size()) >= length) {
      return 0;
    }
    std::memcpy(buffer, name.data(), name.size());
    return 1;
  }
  if (capability == Capability::Channels && valueType == ValueType::PointerArray) {
    WriteUInt32(buffer, static_cast<uint32_t>(ChannelOf(imageId)));
    return 1;
  }
  return 0;
}

// Returns 1 if the setting was taken and 0 if it was refused. The type test stands before each
// read, so a value of another type is never read as a number. Element size and count are ignored.
int32_t AcquisitionChannel::SetCapability(int32_t capability, int32_t valueType, void* value,
                                          int32_t, int32_t)
{
  switch (capability) {
  case Capability::CorrectionFlags:
    return valueType == ValueType::UI4 && postCorrections_ && SetCorrectionFlags(ReadUInt32(value))
               ? 1
               : 0;
  case Capability::SensorState:
    // Only the channel itself enables the sensor, when it acquires; the host may disable it,
    // which gives up the running acquisition.
    if (valueType != ValueType::UI4 || ReadUInt32(value) == SensorState::Enabled) {
      return 0;
    }
    // Any value but Enabled counts as giving up, and the answer is 1 even when nothing is running.
    // The state does not change here; Acquire puts it back once StartAcquisition has returned.
    RequestStop();
    return 1;
  case Capability::SensorOption:
    return valueType == ValueType::UI4 && SetSensorOption(ReadUInt32(value)) ? 1 : 0;
  case Capability::ChannelValue10009:
    return valueType == ValueType::UI4 && SetValue10009(ReadUInt32(value)) ? 1 : 0;
  case Capability::ChannelValue1000A:
    return valueType == ValueType::UI4 && SetValue1000A(ReadUInt32(value)) ? 1 : 0;
  case Capability::ChannelPointer1000D:
    return valueType == ValueType::Pointer && SetPointer1000D(value) ? 1 : 0;
  case Capability::ChannelPointer1000E:
    return valueType == ValueType::Pointer && SetPointer1000E(value) ? 1 : 0;
  case Capability::ChannelAction1000F:
    return Execute1000F() ? 1 : 0;
  default:
    return 0;
  }
}

// Accepts any value and only stores it for GetCapability; a channel with real options overrides
// this to check or apply them.
bool AcquisitionChannel::SetSensorOption(uint32_t value)
{
  sensorOption_ = value;
  return true;
}

// This and the following hooks refuse by default, and the capability methods pass each refusal to
// the host as 0. A channel supports one of them by overriding it.
bool AcquisitionChannel::SetValue1000A(uint32_t)
{
  return false;
}
bool AcquisitionChannel::GetValue1000B(uint32_t&)
{
  return false;
}
bool AcquisitionChannel::GetValue10009(uint32_t&)
{
  return false;
}
bool AcquisitionChannel::SetValue10009(uint32_t)
{
  return false;
}
bool AcquisitionChannel::GetText10008(std::string&)
{
  return false;
}
bool AcquisitionChannel::GetText10010(std::string&)
{
  return false;
}
bool AcquisitionChannel::SetPointer1000D(void*)
{
  return false;
}
bool AcquisitionChannel::SetPointer1000E(void*)
{
  return false;
}
bool AcquisitionChannel::Execute1000F()
{
  return false;
}

bool AcquisitionChannel::SetSensorState(uint32_t state)
{
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    // An unchanged state ends here: no trace, no event, and a stop already asked for stays in
    // force.
    if (state == sensorState_) {
      return true;
    }
    sensorState_ = state;
    // Cleared under the same lock that sets the state, so a stop from another thread either comes
    // earlier and is ignored, or comes later and is kept.
    if (state == SensorState::Enabled) {
      stopRequested_ = false;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("%s set sensor state : %s", GetName().c_str(),
   state != SensorState::Enabled ? "Disabled" : "Enabled");
  // Told without the lock: the host may ask the stop from inside the event.
  if (device_) {
    device_->ThrowEvent(channelId_, AcquisitionEvent::SensorStateChanged);
  }
  return true;
}

// Each call resets the flags to all or none, so a selection made earlier through
// SetCorrectionFlags is lost, even when corrections were already on.
void AcquisitionChannel::EnablePostCorrections(bool on)
{
  VX_TRACE(TraceLog::INFORMATION)
  (on ? "Enable plug-in post corrections for channel %d"
      : "Disable plug-in post corrections for channel %d",
   static_cast<int>(SubIndexOf(channelId_)));
  postCorrections_ = on;
  correctionFlags_ = on ? kAllCorrectionFlags : 0;
}

void AcquisitionChannel::MakeImageFileName(std::string& name, ObjectId imageId)
{
  StudyDataRow* study = device_ ? device_->GetPatient().GetStudy().GetStudyRow() : nullptr;
  std::string uid = study ? study->StudyInstanceUID.GetValue() : std::string();
  if (study && !IsValidUid(uid)) {
    // Only a UID may name a file: anything else could lead it out of the image folder.
    VX_TRACE(TraceLog::ERROR)
    ("Study Instance UID '%s' is not a valid UID: a new one is used", uid.c_str());
    uid = GenerateUID(kStudyUidKind, "");
    // Stored back in the study so that later images find a valid UID and reuse it, and the file
    // names agree with the study row.
    study->StudyInstanceUID.SetValue(uid);
  }
  // With device counter 7 the file is called "<study UID>_7.dcm" in the image folder. The counter
  // is what keeps the images of one study apart.
  name = device_->GetImageFolder() + "/" + uid + "_" + std::to_string(device_->GetImageCounter()) +
         ".dcm";
  device_->SetImageFileName(imageId, name);
}

// Inverts in place: the table has the image's own bit depth on both sides, and the image is source
// and target alike. FinishImage ignores the result, so an image whose inversion failed is stored
// as it was, with only the trace to show it.
bool AcquisitionChannel::ApplyInverseLut(BufferTools* tools, VXBuffer2D& image)
{
  VXLut lut;
  if (!lut.Create(image.GetBits(), image.GetBits(), image.GetChannels(), true)) {
    VX_TRACE(TraceLog::ERROR)("Can't create lut !");
    return false;
  }
  if (!lut.SetInverse()) {
    VX_TRACE(TraceLog::ERROR)("Can't inverse lut !");
    return false;
  }
  if (!ApplyLut(tools, &image, &image, &lut)) {
    VX_TRACE(TraceLog::ERROR)("Can't apply lut inverse!");
    return false;
  }
  return true;
}

// Takes stateLock_, which is not recursive, so it must not be called by code that already holds
// that lock.
uint32_t AcquisitionChannel::GetSensorState() const
{
  std::lock_guard<std::mutex> guard(stateLock_);
  return sensorState_;
}

// Only raises a flag; it interrupts nothing. The device's StartAcquisition has to poll
// StopRequested and return false. Repeated requests are harmless and traced once.
void AcquisitionChannel::RequestStop()
{
  std::lock_guard<std::mutex> guard(stateLock_);
  if (sensorState_ != SensorState::Enabled) {
    return;
  }
  if (!stopRequested_) {
    VX_TRACE(TraceLog::INFORMATION)("The host gave up the acquisition");
  }
  stopRequested_ = true;
}

// Stays true after the acquisition has ended, until the next change to Enabled clears it.
bool AcquisitionChannel::StopRequested() const
{
  std::lock_guard<std::mutex> guard(stateLock_);
  return stopRequested_;
}

} // namespace velor::acquisition
