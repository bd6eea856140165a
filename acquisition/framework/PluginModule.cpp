/*
 * Stands between a host's calls and the one device object, filtering out calls the device should
 * not get. GetDeviceId and Open run Start, which needs the device's data folder to place the trace
 * file. Open then initializes the device and registers its channels, and Acquire is passed on only
 * between a successful Open and the next Close. Capability calls do not need an open module, apart
 * from the patient and study ids derived here.
 */
#include "acquisition/framework/PluginModule.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/OutputterFileText.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"

namespace velor::acquisition {
namespace {

constexpr int32_t kTraceFileLimit = 0x100000;

} // namespace

// Sets started_ only once the trace file is attached, so a failed start is tried again on the next
// call, while a successful one never adds a second outputter.
bool PluginModule::Start()
{
  if (started_) {
    return true;
  }
  std::string folder;
  if (!device_.GetDataFolder(folder)) {
    return false;
  }
  const std::string traceFile = folder + "/" + std::string(device_.GetModule().moduleName) + ".csv";
  TraceLog::Manager* manager = TraceLog::Manager::Instance();
  if (!manager || !manager->AddOutputter(std::make_unique<TraceLog::OutputterFileText>(
                      traceFile, kTraceFileLimit, 0))) {
    return false;
  }
  // The trace names patients at its debug level: the owner's alone.
  ::chmod(win32::NativePath(traceFile).c_str(), 0600);
  started_ = true;
  device_.SetTraceLevel(PluginTraceLevel::Information);
  return true;
}

int32_t PluginModule::GetDeviceId()
{
  return Start() ? device_.GetDeviceId() : kInvalidObjectId;
}

AcquisitionMessageHandler PluginModule::SetMessageHandler(AcquisitionMessageHandler handler)
{
  // Does not run Start, so a handler can be set before the module has started.
  return device_.SetMessageHandler(handler);
}

int32_t PluginModule::Open(AcquisitionNotifyCallback notify)
{
  if (!Start()) {
    return 0;
  }
  if (open_) {
    return 1;
  }
  // A null callback is refused before Init is called.
  if (!notify || !device_.Init(notify)) {
    VX_TRACE(TraceLog::ERROR)("Cannot initialize the device");
  } else {
    // Set before RegisterChannels so that a call coming back into this module during registration
    // finds it open; the outcome then replaces it.
    open_ = true;
    open_ = device_.RegisterChannels() == 1;
  }
  if (!open_) {
    // Also reached when Init failed or was never called, so a device's Uninit must cope with both.
    device_.Uninit();
  }
  return open_ ? 1 : 0;
}

int32_t PluginModule::Close()
{
  // Closing a module that is not open counts as success.
  if (!open_) {
    return 1;
  }
  const bool result = device_.Uninit();
  // Cleared even when Uninit reports failure: the next Open then initializes the device again
  // instead of returning early.
  open_ = false;
  return result ? 1 : 0;
}

int32_t PluginModule::Acquire(int32_t channelId)
{
  if (!open_ || channelId == kInvalidObjectId) {
    return 0;
  }
  return device_.Acquire(channelId);
}

int32_t PluginModule::Configure(int32_t objectId)
{
  // Unlike Acquire, this does not need an open module.
  return objectId == kInvalidObjectId ? 0 : device_.Configure(objectId);
}

int32_t PluginModule::GetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                    void* buffer, int32_t elementSize, int32_t count)
{
  // The output is cleared first, whatever follows.
  if (buffer && elementSize > 0 && count > 0) {
    // Here the buffer holds count pointers to texts of elementSize bytes each. The texts are
    // cleared one by one, as clearing the buffer itself would wipe the caller's pointers.
    if (valueType == ValueType::StringArray) {
      char** buffers = static_cast<char**>(buffer);
      for (int32_t i = 0; i < count; ++i) {
        if (buffers[i]) {
          std::memset(buffers[i], 0, static_cast<size_t>(elementSize));
        }
      }
    } else {
      std::memset(buffer, 0, static_cast<size_t>(elementSize) * static_cast<size_t>(count));
    }
  }
  if (objectId == kInvalidObjectId || !buffer || elementSize <= 0 || count <= 0) {
    return 0;
  }
  // Owner ids are worked out from the object id without asking the device. The device id is
  // available while closed, the patient and study ids only while open. If none results, the
  // request goes on to the device like any other.
  if (valueType == ValueType::Pointer) {
    ObjectId derived = kInvalidObjectId;
    if (capability == Capability::DeviceIdOf) {
      derived = DeviceOf(objectId);
    } else if (open_ && capability == Capability::PatientIdOf) {
      derived = PatientOf(objectId);
    } else if (open_ && capability == Capability::StudyIdOf) {
      derived = StudyOf(objectId);
    }
    if (derived != kInvalidObjectId) {
      std::memcpy(buffer, &derived, sizeof derived);
      return 1;
    }
  }
  return device_.GetCapability(objectId, capability, valueType, buffer, elementSize, count);
}

int32_t PluginModule::SetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                    void* value, int32_t elementSize, int32_t count)
{
  // Only array values need an element size; a single value may come with 0.
  if (objectId == kInvalidObjectId || !value || count <= 0 ||
      ((valueType & ValueType::ArrayFlag) != 0 && elementSize == 0)) {
    return 0;
  }
  return device_.SetCapability(objectId, capability, valueType, value, elementSize, count);
}

int32_t PluginModule::ResetCapabilities(int32_t objectId)
{
  const ObjectKind kind = KindOf(objectId);
  // Any other kind of object gets 0 and the device is not asked.
  if (objectId == kInvalidObjectId || (kind != ObjectKind::Patient && kind != ObjectKind::Study)) {
    return 0;
  }
  return device_.ResetCapabilities(objectId) ? 1 : 0;
}

} // namespace velor::acquisition
