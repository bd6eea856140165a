/*
 * Keeps one study row at a time below a patient row and turns the host's capability calls into
 * writes to that row or calls on the attached channels. Setup creates and fills the row, then
 * attaches the channels to it; Release undoes both, and Reset is a checked Release followed by
 * Setup. The channels hold series below the row, so they are detached before it goes. Calls are
 * routed by the kind of the object id: channel and image ids go to the channel they belong to,
 * while the study's own id reaches the row.
 */
#include "acquisition/framework/AcquisitionStudy.h"

#include "acquisition/framework/AcquisitionChannel.h"
#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/framework/DataSetRows.h"
#include "acquisition/framework/HostText.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/text/TextFitting.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace velor::acquisition {

using namespace VemraDental::DataModule;

namespace {

// The data model's UID kind of a study.
constexpr int kStudyUidKind = 4;

// The attribute a study text capability sets, for the trace.
const char* StudyTextName(int32_t capability)
{
  switch (capability) {
  case Capability::StudyId:
    return "Study ID";
  case Capability::AccessionNumber:
    return "Accession Number";
  case Capability::StudyDescription:
    return "Study Description";
  case Capability::StudyInstanceUid:
    return "Study Instance UID";
  // SetCapability looks the name up before it knows whether it supports the capability, so a
  // capability it goes on to refuse still needs a text here.
  default:
    return "Study text";
  }
}

} // namespace

AcquisitionStudy::AcquisitionStudy(ObjectId studyId) : studyId_(studyId)
{
}

// False can mean two things: without a study row nothing was attached, but when a channel failed
// to attach, the row and the other channels stay in place until Release.
bool AcquisitionStudy::Setup(AcquisitionDevice* device, PatientDataSet* dataSet,
                             PatientDataRow* patientRow)
{
  // Has to run before dataSet_ is overwritten, because Release detaches the channels from the old
  // data set. On a first Setup it passes them a null one, which Detach must accept.
  Release();
  dataSet_ = dataSet;
  studyRow_ = dataSet_ ? dataSet_->NewStudyRow() : nullptr;
  if (device) {
    device->ResetImageCounter();
  }
  if (!studyRow_) {
    VX_TRACE(TraceLog::ERROR)("Can't create new study\n");
    return false;
  }
  studyRow_->StudyDate.SetValue(date_time::Now());
  // A Study ID until the host gives one (0x40001): a media directory needs one for every study.
  const std::string time = studyRow_->StudyDate.Format(DateTimeDataType::Time);
  // With date and time in the DICOM forms, 20240305 and 142530.123 give the ID 20240305142530; the
  // cut at six characters drops the fraction and keeps the ID within the 16 characters DICOM
  // allows.
  studyRow_->StudyID.SetText(studyRow_->StudyDate.Format(DateTimeDataType::Date) +
                             time.substr(0, 6));
  // The UID is the value itself, not a default: a default is replaced by a new UID on every
  // write, and every file of the study must carry the one its name shows.
  studyRow_->StudyInstanceUID.SetValue(GenerateUID(kStudyUidKind, ""));
  if (!dataSet_->AddStudyRow(patientRow, studyRow_, true)) {
    VX_TRACE(TraceLog::ERROR)("Can't add new study\n");
    RemoveRowFromDataSet(studyRow_);
    // A null row makes SetCapability return 0 for the study's id instead of writing to a removed
    // row.
    studyRow_ = nullptr;
    return false;
  }
  bool result = true;
  for (size_t i = 0; i < channels_.size(); ++i) {
    // Attach stands left of the && so that it runs for every channel, even after one has failed.
    // Channels are numbered from 1 in list order: index 2 is attached as number 3.
    result =
        channels_[i]->Attach(device, dataSet_, studyRow_, static_cast<int32_t>(i) + 1) && result;
  }
  return result;
}

bool AcquisitionStudy::Reset(AcquisitionDevice* device, PatientDataSet* dataSet,
                             PatientDataRow* patientRow)
{
  // Checked before Release, so a refused Reset leaves the current study and its channels as they
  // were.
  if (!dataSet || !patientRow) {
    return false;
  }
  Release();
  return Setup(device, dataSet, patientRow);
}

// Keeps the channel list itself, so the next Setup attaches the same channels to the new row.
void AcquisitionStudy::Release()
{
  for (AcquisitionChannel* channel : channels_) {
    channel->Detach(dataSet_);
  }
  if (studyRow_) {
    RemoveRowFromDataSet(studyRow_);
  }
  studyRow_ = nullptr;
  dataSet_ = nullptr;
}

AcquisitionChannel* AcquisitionStudy::FindChannel(ObjectId channelId) const
{
  for (AcquisitionChannel* channel : channels_) {
    if (channel->GetChannelId() == channelId) {
      return channel;
    }
  }
  return nullptr;
}

int32_t AcquisitionStudy::GetCapability(ObjectId objectId, int32_t capability, int32_t valueType,
                                        void* buffer, int32_t elementSize, int32_t count)
{
  switch (KindOf(objectId)) {
  case ObjectKind::Channel:
    if (AcquisitionChannel* channel = FindChannel(objectId)) {
      return channel->GetCapability(capability, valueType, buffer, elementSize, count);
    }
    return 0;
  case ObjectKind::Image:
    if (AcquisitionChannel* channel = FindChannel(ChannelOf(objectId))) {
      return channel->GetImageCapability(objectId, capability, valueType, buffer, elementSize,
                                         count);
    }
    return 0;
  default:
    // The study's values cannot be read back.
    return 0;
  }
}

int32_t AcquisitionStudy::SetCapability(AcquisitionDevice* device, ObjectId objectId,
                                        int32_t capability, int32_t valueType, void* value,
                                        int32_t elementSize, int32_t count)
{
  // Handled ahead of the general routing because the channel needs the image id here, and its
  // SetCapability is not given one.
  if (IsKind(objectId, ObjectKind::Image) && capability == Capability::KeepImageSource) {
    AcquisitionChannel* channel = FindChannel(ChannelOf(objectId));
    return channel && valueType == ValueType::UI4 && channel->KeepImageSource(objectId) ? 1 : 0;
  }
  // A channel's own sensor state: set through the channel's id alone.
  if (capability == Capability::SensorState && !IsKind(objectId, ObjectKind::Channel)) {
    return 0;
  }
  // Image and channel ids both end at the channel that ChannelOf names; the result stays 0 when no
  // attached channel has that id.
  if (!IsKind(objectId, ObjectKind::Study)) {
    int32_t result = 0;
    const ObjectId channelId = ChannelOf(objectId);
    for (AcquisitionChannel* channel : channels_) {
      if (channelId != kInvalidObjectId && channel->GetChannelId() == channelId) {
        result = channel->SetCapability(capability, valueType, value, elementSize, count);
      }
    }
    return result;
  }
  if (objectId != studyId_ || !studyRow_) {
    return 0;
  }
  // From here on the device must not be null, although Setup accepts a null one.
  const std::string& charSet = device->GetCharacterSetName();
  if (valueType == ValueType::StringArray && capability == Capability::ReferringPhysicianName) {
    // The index is cast to a name component below, so a longer array would run past the last one.
    if (count > static_cast<int32_t>(kNameComponentCount)) {
      return 0;
    }
    auto** texts = static_cast<char**>(value);
    int32_t set = 0;
    for (int32_t i = 0; i < count; ++i) {
      // A null entry leaves its component unchanged and is not counted: three entries with the
      // middle one null set components 0 and 2 and return 2.
      if (texts[i]) {
        studyRow_->ReferringPhysiciansName
            .AlphabeticComponent(static_cast<PersonNameComponent::Enum>(i))
            .SetText(HostTextToUtf8(texts[i], charSet, "Referring Physician's Name"));
        ++set;
      }
    }
    return set;
  }
  if (valueType != ValueType::String) {
    return 0;
  }
  const std::string text =
      HostTextToUtf8(static_cast<const char*>(value), charSet, StudyTextName(capability));
  switch (capability) {
  case Capability::StudyId:
    studyRow_->StudyID.SetText(text);
    return 1;
  case Capability::AccessionNumber:
    studyRow_->AccessionNumber.SetText(text);
    return 1;
  case Capability::StudyDescription:
    studyRow_->StudyDescription.SetText(text);
    return 1;
  case Capability::StudyInstanceUid:
    // The UID names the study's files: anything but a valid UID could lead them out of the
    // image folder or make files no reader accepts.
    if (!IsValidUid(text)) {
      VX_TRACE(TraceLog::ERROR)
      ("Study Instance UID refused: '%s' is not a valid UID (1 to 64 digits and dots, no empty "
       "component, no leading zero); the study keeps %s",
       text.c_str(), studyRow_->StudyInstanceUID.ToString().c_str());
      return 0;
    }
    studyRow_->StudyInstanceUID = UIDDataType(text);
    return 1;
  default:
    return 0;
  }
}

} // namespace velor::acquisition
