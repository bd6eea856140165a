/*
 * Sets up a plug-in's folders and patient data set, answers capability calls, keeps the list of
 * channels and passes events and messages to the host. Channels can be added only after Init,
 * which creates the data set and the rows they attach to; Uninit removes the channels before it
 * frees these. A capability call for an id of the device kind is answered here, and one for
 * another kind goes to the patient object. The notify callback doubles as the mark of an
 * initialised device.
 */
#include "acquisition/framework/AcquisitionDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "acquisition/framework/AcquisitionChannel.h"
#include "acquisition/framework/DicomFileStore.h"
#include "acquisition/framework/FileUtils.h"
#include "acquisition/framework/HostText.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Module.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/SystemRoot.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Volume.h"

using namespace velor::core;

namespace velor::acquisition {

using VemraDental::DataModule::PatientDataSet;

namespace {

// The trace id whose levels the TraceLevel capability reads and switches.
constexpr int32_t kGenericTraceId = 0;
// Host texts of a message are cut to this many characters.
constexpr size_t kMessageTextLimit = 259;
constexpr size_t kSystemTextLimit = 255;

// Copies bytes, so the host's buffer needs no alignment. Four writable bytes are the caller's
// duty; nothing is checked here.
void WriteUInt32(void* buffer, uint32_t value)
{
  std::memcpy(buffer, &value, sizeof value);
}

// The first line of a system text, at most 255 characters.
std::string FirstLine(std::string text)
{
  // Windows message texts break lines with "\r\n", so cutting at the '\r' drops both characters
  // and all later lines.
  const size_t end = text.find('\r');
  if (end != std::string::npos) {
    text.resize(end);
  }
  if (text.size() > kSystemTextLimit) {
    text.resize(kSystemTextLimit);
  }
  return text;
}

// The write test of an image folder: a file named after the tick count is created, written and
// deleted. Zero on success, else the error whose text explains the failure (or -1 for none).
int64_t WriteTest(const std::string& folder)
{
  const std::string path = folder + "/" + std::to_string(win32::GetTickCount()) + ".txt";
  const int fd =
      ::open(win32::NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file that cannot be opened is the one failure here with a system text. The later ones give
    // -1, which CheckImageDirectory shows as plain "Invalid directory".
    return win32::ERROR_WRITE_FAULT;
  }
  const ssize_t written = ::write(fd, folder.data(), folder.size());
  // Close and delete run even after a short write, so that the test file does not stay behind. The
  // result of close counts because some file systems report a failed write only there.
  const bool closed = ::close(fd) == 0;
  const bool deleted = FileUtils::DeleteFile(path);
  return written == static_cast<ssize_t>(folder.size()) && closed && deleted ? 0 : -1;
}

// Asks which module file holds this function's own code. Built as a plug-in, that is the module
// itself; linked into a program, it is the program's file, and GetSubModuleVersion then names the
// module ".lib" instead of ".dll".
bool IsModuleLoaded(const std::string& moduleName)
{
  const std::filesystem::path self =
      win32::ModulePathOfAddress(reinterpret_cast<const void*>(&IsModuleLoaded));
  return self.stem().string() == moduleName;
}

} // namespace

int32_t DefaultMessageHandler(int32_t, int32_t, const char16_t* caption, int32_t captionLength,
                              const char16_t* text, int32_t textLength)
{
  // The views are built from pointer and length, so the texts need no terminating null. A null
  // pointer counts as an empty text, whatever length comes with it.
  const std::u16string_view captionText(caption ? caption : u"", caption ? captionLength : 0);
  const std::u16string_view bodyText(text ? text : u"", text ? textLength : 0);
  return win32::MessageBox(Utf16ToUtf8(bodyText), Utf16ToUtf8(captionText),
                           win32::MB_OK | win32::MB_ICONERROR);
}

std::string FormatSubModuleVersion(const std::string& name, const std::string& version,
                                   const std::string& date)
{
  return name + std::string(kVersionSeparator) + version + std::string(kVersionSeparator) + date;
}

int32_t CopyStringsToBuffers(const std::vector<std::string>& list, char** buffers,
                             int32_t elementSize, int32_t count)
{
  if (!buffers || elementSize <= 0 || count <= 0) {
    return 0;
  }
  const size_t n = std::min(list.size(), static_cast<size_t>(count));
  int32_t copied = 0;
  for (size_t i = 0; i < n; ++i) {
    // Text i belongs to buffer i, and gaps are not closed up. With "a", "" and "c" and three
    // buffers, buffers 0 and 2 are written, buffer 1 keeps its contents and the result is 2.
    if (list[i].empty() || !buffers[i]) {
      continue;
    }
    CopyTextCut(list[i], buffers[i], static_cast<size_t>(elementSize));
    ++copied;
  }
  return copied;
}

bool GetModuleDataFolder(const std::string& moduleName, std::string& folder)
{
  std::string root;
  if (!ReadMachineRegistryString("SOLVEX", "AppDataPath", root, "", true) || root.empty()) {
    const std::filesystem::path common =
        win32::SpecialFolderPath(win32::SpecialFolder::CommonAppData);
    // The overloads with an error code do not throw. The outcome of the create call is not read,
    // because the directory test after it decides.
    std::error_code error;
    // The shell creates the common application data folder with the system.
    std::filesystem::create_directories(common, error);
    if (!std::filesystem::is_directory(common, error)) {
      return false;
    }
    root = (common / "TW").string();
  }
  if (!FileUtils::CreateDirectory(root)) {
    return false;
  }
  // Trailing separators go, so that the join below adds just one: "/data//" becomes "/data". The
  // size test keeps a root of "/" from becoming empty.
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) {
    root.pop_back();
  }
  folder = root + "/" + moduleName;
  return FileUtils::CreateDirectory(folder);
}

// The module constants are held by reference and must outlive the device. The patient receives its
// ids here but has no rows before Init.
AcquisitionDevice::AcquisitionDevice(const PluginModuleConstants& module)
    : module_(module), deviceId_(module.DeviceId()),
      charSetName_(std::string(kDefaultHostCharSetName)),
      patient_(module.PatientId(), module.StudyId())
{
}

AcquisitionDevice::~AcquisitionDevice() = default;

// Each step builds on the one before: the work folder and the default image folder lie below the
// data folder, and the patient needs the data set. A device whose notify_ is still set refuses a
// second Init, so Uninit must come between two openings. A failure before notify_ is assigned
// leaves the device open to another try.
bool AcquisitionDevice::Init(AcquisitionNotifyCallback notify)
{
  if (!notify || notify_) {
    VX_TRACE(TraceLog::ERROR)("NULL!=pNotifyFunc  && NULL == m_pNotifyFunc");
    return false;
  }
  std::string dataFolder;
  if (!GetDataFolder(dataFolder)) {
    VX_TRACE(TraceLog::ERROR)("Failed to Get Plugin Data Path");
    return false;
  }
  workFolder_ = dataFolder + "/tmp";
  if (!FileUtils::CreateDirectory(workFolder_)) {
    VX_TRACE(TraceLog::ERROR)("Failed to create tmp directory : %s", workFolder_.c_str());
    return false;
  }
  if (!CanCreateDicomFileAdapter()) {
    VX_TRACE(TraceLog::ERROR)("Failed to create data adapter. Check Etiam libraries installation");
    return false;
  }
  // A folder chosen by the host before Init, or kept from an earlier opening, takes precedence. It
  // is tested again here, since the disk may have changed meanwhile.
  const std::string candidate = imageFolder_.empty() ? dataFolder + "/Data" : imageFolder_;
  if (!SetImageFolder(candidate)) {
    VX_TRACE(TraceLog::ERROR)("Can't set image directory to %s", candidate.c_str());
    return false;
  }
  dataSet_ = std::make_unique<PatientDataSet>();
  if (!dataSet_->IsCreated()) {
    dataSet_.reset();
    VX_TRACE(TraceLog::ERROR)("Can't create PatientDataSet");
    return false;
  }
  // From here on ThrowEvent delivers, so an event raised during the patient setup below would
  // already reach the host.
  notify_ = notify;
  // Image ids start afresh with each opening; Uninit clears the file names stored under the old
  // ones.
  imageIdNumber_ = 0;
  if (!patient_.Setup(this, dataSet_.get())) {
    VX_TRACE(TraceLog::ERROR)("Can't init patient object");
    return false;
  }
  return true;
}

int32_t AcquisitionDevice::ReportMessage(ObjectId objectId, int32_t code,
                                         const std::u16string& caption, const std::u16string& text)
{
  // A host's handler is another module's code (see ThrowEvent).
  std::optional<win32::ExitGate::Away> host;
  // The default handler is this module's own code, so the gate is left only for a handler the host
  // has set. The optional makes the Away object conditional, yet keeps it alive until the handler
  // has returned.
  if (messageHandler_ != DefaultMessageHandler)
    host.emplace();
  return messageHandler_(objectId, code, caption.c_str(), static_cast<int32_t>(caption.size()),
                         text.c_str(), static_cast<int32_t>(text.size()));
}

int32_t AcquisitionDevice::ReportMessageA(ObjectId objectId, int32_t code,
                                          const std::string& caption, const std::string& text)
{
  std::u16string wideCaption = AnsiToUtf16(caption);
  std::u16string wideText = AnsiToUtf16(text);
  // The cut comes after the conversion, so the limit counts UTF-16 units and not bytes. Without
  // the min, resize would pad a shorter text with null characters up to 259.
  wideCaption.resize(std::min(wideCaption.size(), kMessageTextLimit));
  wideText.resize(std::min(wideText.size(), kMessageTextLimit));
  return ReportMessage(objectId, code, wideCaption, wideText);
}

bool AcquisitionDevice::Uninit()
{
  // Has to come first: RemoveChannel hands dataSet_ to Detach, and the event thrown by the
  // subclass needs notify_. The patient follows, because its row must be taken out before the data
  // set is freed. A result of 0 does not stop the cleanup; it only becomes the return value false.
  const int32_t result = UnregisterChannels();
  patient_.Release();
  notify_ = nullptr;
  dataSet_.reset();
  imageNames_.clear();
  return result != 0;
}

int32_t AcquisitionDevice::GetCapability(ObjectId objectId, int32_t capability, int32_t valueType,
                                         void* buffer, int32_t elementSize, int32_t count)
{
  if (!IsKind(objectId, ObjectKind::Device)) {
    return patient_.GetCapability(this, objectId, capability, valueType, buffer, elementSize,
                                  count);
  }
  return GetDeviceCapability(capability, valueType, buffer, elementSize, count);
}

// Returns the number of values written. The result 0 covers an unknown pair of capability and
// type, a buffer that is too small and a value that is empty.
int32_t AcquisitionDevice::GetDeviceCapability(int32_t capability, int32_t valueType, void* buffer,
                                               int32_t elementSize, int32_t count)
{
  // Widened before the multiplication, so that large sizes from the host do not overflow 32 bits.
  const int64_t length = static_cast<int64_t>(elementSize) * count;
  if (capability == Capability::UserValue && valueType == ValueType::UI4) {
    WriteUInt32(buffer, userValue_);
    return 1;
  }
  if (capability == Capability::Versions && valueType == ValueType::StringArray) {
    std::vector<std::string> list;
    GetSubModuleVersion(list);
    return CopyStringsToBuffers(list, static_cast<char**>(buffer), elementSize, count);
  }
  if (capability == Capability::TraceLevel && valueType == ValueType::UI4) {
    uint32_t level = 0;
    // The level is worked out from the enabled bits, not from a stored number: no warnings gives
    // 0, warnings alone 1, warnings with information 2. Levels 3 and 4 of SetTraceLevel therefore
    // read back as 2 and 0.
    if (TraceLog::IsLevelEnabled(kGenericTraceId, TraceLog::WARNING)) {
      level = TraceLog::IsLevelEnabled(kGenericTraceId, TraceLog::INFORMATION) ? 2 : 1;
    }
    WriteUInt32(buffer, level);
    return 1;
  }
  if (capability == Capability::Channels && valueType == ValueType::PointerArray) {
    std::vector<AcquisitionChannel*>& channels = patient_.GetStudy().Channels();
    // Each entry is a 32-bit channel id, although the value type speaks of pointers, so three
    // channels need 12 bytes. A smaller buffer gets nothing rather than part of the list.
    if (length < static_cast<int64_t>(4 * channels.size())) {
      return 0;
    }
    auto* slots = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < channels.size(); ++i) {
      WriteUInt32(slots + 4 * i, static_cast<uint32_t>(channels[i]->GetChannelId()));
    }
    return static_cast<int32_t>(channels.size());
  }
  if (valueType != ValueType::String) {
    return 0;
  }
  std::string text;
  switch (capability) {
  case Capability::Name:
    text = GetModelName();
    break;
  case Capability::ImageFolder:
    text = imageFolder_;
    break;
  case Capability::InstitutionName:
    text = institutionName_;
    break;
  case Capability::InstitutionAddress:
    text = institutionAddress_;
    break;
  case Capability::StationName:
    text = stationName_;
    break;
  case Capability::InstitutionalDepartmentName:
    text = departmentName_;
    break;
  case Capability::DeviceInfoText:
    text = GetDeviceInfoText();
    break;
  default:
    return 0;
  }
  // The text must be shorter than the buffer: 8 bytes take at most 7 characters. A longer one is
  // refused, not cut as in CopyStringsToBuffers.
  if (text.empty() || static_cast<int64_t>(text.size()) >= length) {
    return 0;
  }
  std::memcpy(buffer, text.data(), text.size());
  return 1;
}

int32_t AcquisitionDevice::SetCapability(ObjectId objectId, int32_t capability, int32_t valueType,
                                         void* value, int32_t elementSize, int32_t count)
{
  if (!IsKind(objectId, ObjectKind::Device)) {
    return patient_.SetCapability(this, objectId, capability, valueType, value, elementSize, count);
  }
  return SetDeviceCapability(capability, valueType, value);
}

// No sizes arrive here. A UI4 value is read as four bytes and a string up to its terminating null,
// so value must not be null for these two types.
int32_t AcquisitionDevice::SetDeviceCapability(int32_t capability, int32_t valueType, void* value)
{
  if (valueType == ValueType::UI4) {
    uint32_t number = 0;
    std::memcpy(&number, value, sizeof number);
    if (capability == Capability::UserValue) {
      userValue_ = number;
      return 1;
    }
    if (capability == Capability::TraceLevel) {
      return SetTraceLevel(number) ? 1 : 0;
    }
    return 0;
  }
  if (valueType == ValueType::Pointer) {
    if (capability == Capability::HostWindow) {
      // The pointer passed in is the value itself, not the address of one.
      hostWindow_ = value;
      return 1;
    }
    return 0;
  }
  if (valueType != ValueType::String) {
    return 0;
  }
  const std::string text(static_cast<const char*>(value));
  switch (capability) {
  case Capability::ImageFolder:
    return SetImageFolder(text) ? 1 : 0;
  case Capability::InstitutionName:
    institutionName_ = text;
    return 1;
  case Capability::InstitutionAddress:
    institutionAddress_ = text;
    return 1;
  case Capability::StationName:
    stationName_ = text;
    return 1;
  case Capability::InstitutionalDepartmentName:
    departmentName_ = text;
    return 1;
  case Capability::ConfigurationText:
    return SetConfigurationText(text) ? 1 : 0;
  case Capability::StoredText:
    storedText_ = text;
    return 1;
  // Patient texts are converted on each call with the name in force at that moment, so a change
  // acts from the next call on.
  case Capability::CharacterSetName:
    charSetName_ = text;
    return 1;
  default:
    return 0;
  }
}

uint32_t AcquisitionDevice::GetUserValue()
{
  return userValue_;
}

int32_t AcquisitionDevice::Acquire(ObjectId channelId)
{
  AcquisitionChannel* channel = patient_.GetStudy().FindChannel(channelId);
  // An id that matches no channel gives 0, just like an acquisition that does not start.
  return channel && channel->Acquire() ? 1 : 0;
}

int32_t AcquisitionDevice::Configure(ObjectId)
{
  return 1;
}

void AcquisitionDevice::ThrowEvent(ObjectId objectId, int32_t event)
{
  // Before Init and after Uninit there is no host to call, and the event is dropped without a
  // trace entry.
  if (!notify_) {
    return;
  }
  VX_TRACE(TraceLog::INFORMATION)("Throw event %d from object %d", event, objectId);
  // The host's code, whose own exit gate may stop the thread in there for good: this module's
  // exit does not wait for it meanwhile.
  win32::ExitGate::Away host;
  notify_(objectId, event);
}

bool AcquisitionDevice::SetTraceLevel(uint32_t level)
{
  // Everything is switched off first; otherwise going from level 3 to level 1 would leave
  // information and debug output on. Level 4 stands outside the rising scale: it keeps user
  // messages alone, without errors.
  TraceLog::DisableLevels(kGenericTraceId, TraceLog::ALL);
  int32_t bits = 0;
  switch (level) {
  case 0:
    bits = TraceLog::USER | TraceLog::ERROR;
    break;
  case 1:
    bits = TraceLog::USER | TraceLog::WARNING | TraceLog::ERROR;
    break;
  case 2:
    bits = TraceLog::USER | TraceLog::WARNING | TraceLog::ERROR | TraceLog::INFORMATION;
    break;
  case 3:
    bits = TraceLog::USER | TraceLog::WARNING | TraceLog::ERROR | TraceLog::INFORMATION |
           TraceLog::DEBUG;
    break;
  case 4:
    bits = TraceLog::USER;
    break;
  default:
    VX_TRACE(TraceLog::ERROR)("Cannot switch trace level  to %d", static_cast<int>(level));
    return false;
  }
  TraceLog::EnableLevels(kGenericTraceId, bits);
  VX_TRACE(TraceLog::INFORMATION)("Switch trace level  to %d", static_cast<int>(level));
  return true;
}

// Refuses null, a channel already in the list, and any channel while the study has no data set or
// row, as is the case before Init. The id is set even if the channel is then refused. The list
// holds a plain pointer, so the channel must stay alive until RemoveChannel.
bool AcquisitionDevice::AddChannel(AcquisitionChannel* channel, ObjectId channelId)
{
  if (!channel) {
    return false;
  }
  channel->SetChannelId(channelId);
  AcquisitionStudy& study = patient_.GetStudy();
  std::vector<AcquisitionChannel*>& channels = study.Channels();
  if (std::find(channels.begin(), channels.end(), channel) != channels.end() ||
      !study.GetDataSet() || !study.GetStudyRow()) {
    return false;
  }
  // The last argument is the channel's place counted from 1, taken before the list grows: the
  // first channel gets 1. It is listed only once attached, so a failed attach leaves the list as
  // it was.
  const bool attached = channel->Attach(this, study.GetDataSet(), study.GetStudyRow(),
                                        static_cast<int32_t>(channels.size()) + 1);
  if (attached) {
    channels.push_back(channel);
  }
  return attached;
}

bool AcquisitionDevice::RemoveChannel(AcquisitionChannel* channel)
{
  std::vector<AcquisitionChannel*>& channels = patient_.GetStudy().Channels();
  bool found = false;
  for (auto it = channels.begin(); it != channels.end();) {
    if (*it == channel) {
      // Detached before it leaves the list and while the data set still exists, which is why
      // Uninit frees the data set later. A channel that is not listed is left alone and gives
      // false.
      channel->Detach(dataSet_.get());
      it = channels.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

// Resetting the patient renews the study too, because the patient's Setup builds both. Resetting
// the study works below the existing patient row. Other kinds of object are refused.
bool AcquisitionDevice::ResetCapabilities(ObjectId objectId)
{
  switch (KindOf(objectId)) {
  case ObjectKind::Patient:
    return patient_.Reset(this);
  case ObjectKind::Study:
    return patient_.GetStudy().Reset(this, patient_.GetDataSet(), patient_.GetPatientRow());
  default:
    return false;
  }
}

bool AcquisitionDevice::GetDataFolder(std::string& folder)
{
  return GetModuleDataFolder(std::string(module_.moduleName), folder);
}

// imageFolder_ changes only after both tests have passed, so a refused folder leaves the former
// one in use. Init and the ImageFolder capability both come through here.
bool AcquisitionDevice::SetImageFolder(const std::string& folder)
{
  if (!FileUtils::CreateDirectory(folder)) {
    VX_TRACE(TraceLog::ERROR)("Can't create directory %s", folder.c_str());
    return false;
  }
  if (!CheckImageDirectory(folder, kImageFolderMinimumFreeSpace)) {
    VX_TRACE(TraceLog::ERROR)
    ("Directory %s doesn't match requirements ( disk space, local filesystem, write access )",
     folder.c_str());
    return false;
  }
  imageFolder_ = folder;
  return true;
}

bool AcquisitionDevice::CheckImageDirectory(const std::string& folder, uint64_t requiredBytes)
{
  // Stands for a failure without a system text, and stays so when the free space cannot be read.
  int64_t error = -1;
  uint64_t available = 0;
  bool passed = false;
  if (win32::GetDiskFreeSpaceEx(folder, &available, nullptr, nullptr)) {
    // Free space must exceed the requirement: with exactly 50000000 bytes free the folder is
    // refused. The write test comes last, so nothing is written to a full or non-fixed drive.
    if (available <= requiredBytes) {
      error = win32::STG_E_MEDIUMFULL;
    } else if (win32::GetDriveType(folder) != win32::DRIVE_FIXED) {
      error = win32::ERROR_BAD_DEVICE;
    } else {
      error = WriteTest(folder);
      passed = error == 0;
    }
  }
  if (passed) {
    return true;
  }
  VX_TRACE(TraceLog::ERROR)("Invalid directory: %s", folder.c_str());
  std::string text =
      error > 0 ? FirstLine(win32::FormatSystemMessage(static_cast<uint32_t>(error))) : "";
  if (text.empty()) {
    text = "Invalid directory";
  }
  // Also reaches the user during Init, when notify_ is not yet set, because the message handler
  // does not depend on it.
  ReportMessage(deviceId_, kMessageCodeError, u"Invalid directory", Utf8ToUtf16(text));
  return false;
}

// The module's own entry comes first and those of the subclass follow. A failure there is only
// traced, so the result is true and the first entry stays.
bool AcquisitionDevice::GetSubModuleVersion(std::vector<std::string>& list)
{
  const std::string moduleName(module_.moduleName);
  const std::string name = moduleName + (IsModuleLoaded(moduleName) ? ".dll" : ".lib");
  list.push_back(FormatSubModuleVersion(name, std::string(module_.versionText),
                                        std::string(module_.buildDateText)));
  if (!AddSubModuleVersions(list)) {
    VX_TRACE(TraceLog::WARNING)("%s GetSubModuleVersion Failed!", name.c_str());
  }
  return true;
}

// Returns the handler passed in, not the previous one. Null keeps the current handler, so
// messageHandler_ can be called without a test.
AcquisitionMessageHandler AcquisitionDevice::SetMessageHandler(AcquisitionMessageHandler handler)
{
  if (handler) {
    messageHandler_ = handler;
  }
  return handler;
}

// The counter runs from 1 to 65535 and then starts again: 65534 gives 65535, and 65535 % 65535 + 1
// gives 1.
uint32_t AcquisitionDevice::NextImageIdNumber()
{
  // Image number 0 is never given: the first image of an opening is number 1.
  imageIdNumber_ = (imageIdNumber_ % 0xFFFFu) + 1;
  return imageIdNumber_;
}

void AcquisitionDevice::SetImageFileName(ObjectId imageId, const std::string& fileName)
{
  // A second name for the same id replaces the first. Entries stay until Uninit.
  imageNames_[static_cast<uint32_t>(imageId)] = fileName;
}

std::string AcquisitionDevice::GetImageFileName(ObjectId imageId) const
{
  // Uses find because operator[] would add an entry for an unknown id; such an id gives an empty
  // string.
  const auto found = imageNames_.find(static_cast<uint32_t>(imageId));
  return found == imageNames_.end() ? std::string() : found->second;
}

} // namespace velor::acquisition
