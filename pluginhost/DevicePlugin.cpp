/*
 * Presents one plug-in module as a device. Bind fills wrapper_ with the module's exports and takes
 * the device's id; Open then hands the plug-in its callback and creates the patient and study
 * objects; Close and Unbind undo the two. The typed capability methods all go through
 * CallGetCapability or CallSetCapability, where an export the module lacks counts as a failed
 * call. The device owns its acquisitions, patient and study, which Close releases.
 */
#include "pluginhost/DevicePlugin.h"

#include <cstring>
#include <vector>

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/CAutoLockList.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IAcquisition.h"
#include "pluginhost/PatientPlugin.h"
#include "pluginhost/StudyPlugin.h"

using namespace velor::pluginhost;

namespace VT = velor::acquisition::ValueType;
namespace Cap = velor::acquisition::Capability;

namespace {

constexpr int32_t kStringBufferSize = 256;

} // namespace

DevicePlugin::DevicePlugin(const std::string& modulePath) : modulePath_(modulePath)
{
  // Until Bind fills them, all exports are null, and calls that need one fail without reaching a
  // module.
  wrapper_.Clear();
  // The creator's reference; counting starts at 0, so without it the first hold and release would
  // delete the device.
  AddRef();
}

DevicePlugin::~DevicePlugin()
{
  ReleaseDeviceObjects();
}

bool DevicePlugin::OnFinalRelease()
{
  // Closed here, before destruction starts, while calls coming back from the plug-in or from
  // listeners still meet a complete object.
  Close();
  return IDevice::OnFinalRelease();
}

bool DevicePlugin::GetModulePath(std::string& out)
{
  out = modulePath_;
  return true;
}

bool DevicePlugin::SetMessageHandler(velor::acquisition::AcquisitionMessageHandler handler)
{
  if (wrapper_.SetMessageHandler == nullptr)
    return false;
  // Set before Open, so the handler is in place for messages the plug-in sends while opening.
  CallExport(wrapper_.SetMessageHandler, handler);
  return Open();
}

bool DevicePlugin::Open()
{
  AutoAddRef_IDMCountRefBase hold(this);
  // Opening an open device starts over: the old patient, study and acquisitions go first. The
  // result is ignored, since a device that was not open may well fail to close.
  Close();
  if (wrapper_.Open == nullptr || CallExport(wrapper_.Open, &OnPluginMessage) == 0)
    return false;
  return CreatePatientAndStudy();
}

bool DevicePlugin::Close()
{
  CAutoLockList lock(this);
  // The plug-in closes first, while the host's objects still exist. They are released even when
  // the export is missing or answers 0.
  const bool result = wrapper_.Close != nullptr && CallExport(wrapper_.Close) != 0;
  ReleaseDeviceObjects();
  return result;
}

bool DevicePlugin::Configure()
{
  return ConfigureObject(GetObjectId());
}

IPatient* DevicePlugin::GetPatient()
{
  return patient_;
}

IStudy* DevicePlugin::GetStudy()
{
  return study_;
}

bool DevicePlugin::CreatePatientAndStudy()
{
  ReleasePatientAndStudy();
  PatientPlugin* patient = nullptr;
  StudyPlugin* study = nullptr;
  uint32_t cell = 0;
  bool created = false;
  if (GetPointerCapability(Cap::PatientIdOf, &cell, kNoObjectId)) {
    patient = new PatientPlugin();
    // The cell serves both reads, so the patient must attach with its id before the study's id
    // overwrites it; the order of the && operands ensures that.
    if (patient->Attach(this, static_cast<int32_t>(cell)) &&
        GetPointerCapability(Cap::StudyIdOf, &cell, kNoObjectId)) {
      study = new StudyPlugin();
      created = study->Attach(this, static_cast<int32_t>(cell));
    }
  }
  if (!created) {
    // Give back the references the new objects took on this device.
    for (IDMObject* object : std::initializer_list<IDMObject*>{patient, study}) {
      if (object == nullptr)
        continue;
      // A new object has a count of 0. Raising it to 1 lets ReleaseAndDelete take it through a
      // normal last release.
      object->AddRef();
      ReleaseAndDelete(object);
    }
    return false;
  }
  // Reached only when both objects are attached, so the members are either both set or both null.
  patient->AddRef();
  study->AddRef();
  patient_ = patient;
  study_ = study;
  return true;
}

void DevicePlugin::ReleasePatientAndStudy()
{
  PatientPlugin* patient = patient_;
  StudyPlugin* study = study_;
  // Cleared before the releases, so that code called from them gets null instead of an object
  // being deleted.
  patient_ = nullptr;
  study_ = nullptr;
  ReleaseAndDelete(patient);
  ReleaseAndDelete(study);
}

void DevicePlugin::ReleaseDeviceObjects()
{
  CAutoLockList lock(this);
  ClearAcquisitions();
  ReleasePatientAndStudy();
}

void DevicePlugin::ClearAcquisitions()
{
  CAutoLockList lock(this);
  if (!acquisitions_.empty()) {
    // Listeners get a copy with all acquisitions in one call, before the loop takes the list
    // apart.
    const AcquisitionList removed = acquisitions_;
    NotifyListeners(1, 1, &removed);
  }
  while (!acquisitions_.empty()) {
    IAcquisition* acquisition = acquisitions_.front();
    // The images hold references on the acquisition, so it could not reach 0 below while they
    // remain.
    acquisition->ReleaseImages();
    if (acquisition->IsEnabled())
      acquisition->NotifyListeners(1, 0, nullptr);
    acquisition->SetEnabled(false);
    acquisitions_.pop_front();
    ReleaseAndDelete(acquisition);
  }
}

bool DevicePlugin::Bind()
{
  AutoAddRef_IDMCountRefBase hold(this);
  if (!RebindPlugin(wrapper_, modulePath_)) {
    // Clears whatever a failed bind left in the wrapper.
    Unbind();
    return false;
  }
  // A module without this export still binds, with kNoObjectId as its id.
  const int32_t id =
      wrapper_.GetDeviceId != nullptr ? CallExport(wrapper_.GetDeviceId) : kNoObjectId;
  return Attach(nullptr, id);
}

bool DevicePlugin::Unbind()
{
  AutoAddRef_IDMCountRefBase hold(this);
  UnbindPlugin(wrapper_);
  // Finds nothing to do after a Close; it matters when a device is unbound without one.
  ClearAcquisitions();
  return true;
}

int32_t DevicePlugin::CallGetCapability(int32_t id, int32_t cap, int32_t valueType, void* buffer,
                                        int32_t elementSize, int32_t count)
{
  if (wrapper_.GetCapability == nullptr)
    return 0;
  // The plug-in may call back into the host before it returns, and the host may then drop its last
  // reference; this one keeps the device until the call is over.
  AutoAddRef_IDMCountRefBase hold(this);
  return CallExport(wrapper_.GetCapability, Target(id), cap, valueType, buffer, elementSize, count);
}

int32_t DevicePlugin::CallSetCapability(int32_t id, int32_t cap, int32_t valueType, void* value,
                                        int32_t elementSize, int32_t count)
{
  if (wrapper_.SetCapability == nullptr)
    return 0;
  AutoAddRef_IDMCountRefBase hold(this);
  return CallExport(wrapper_.SetCapability, Target(id), cap, valueType, value, elementSize, count);
}

bool DevicePlugin::GetPointerCapability(int32_t cap, uint32_t* buffer, int32_t id)
{
  // One value was asked for, so only an answer of 1 counts. The array forms accept any answer but
  // 0.
  return CallGetCapability(id, cap, VT::Pointer, buffer, 4, 1) == 1;
}

bool DevicePlugin::GetStringArrayCapability(int32_t cap, char** buffers, uint16_t count,
                                            uint16_t size, int32_t id)
{
  // Here the element size is the length of each buffer, not the size of a pointer as in
  // SetStringArrayCapability.
  return CallGetCapability(id, cap, VT::StringArray, buffers, size, count) != 0;
}

bool DevicePlugin::GetUI4Capability(int32_t cap, uint32_t* buffer, int32_t id)
{
  return CallGetCapability(id, cap, VT::UI4, buffer, 4, 1) == 1;
}

bool DevicePlugin::GetStringCapability(int32_t cap, std::string& out, int32_t id)
{
  char buffer[kStringBufferSize] = {};
  if (CallGetCapability(id, cap, VT::String, buffer, kStringBufferSize, 1) != 1)
    return false;
  // strnlen stops at the buffer's end, so a text that fills all 256 bytes without a terminator is
  // still read within bounds.
  out.assign(buffer, strnlen(buffer, sizeof buffer));
  return true;
}

bool DevicePlugin::SetPointerCapability(int32_t cap, void* value, int32_t id)
{
  return CallSetCapability(id, cap, VT::Pointer, value, 4, 1) == 1;
}

bool DevicePlugin::SetStringArrayCapability(int32_t cap, const char* const* pointers,
                                            uint16_t count, int32_t id)
{
  return CallSetCapability(id, cap, VT::StringArray, const_cast<char**>(pointers), 4, count) != 0;
}

bool DevicePlugin::SetStringCapability(int32_t cap, const std::string& text, int32_t id)
{
  // A writable copy, as the export takes a non-const pointer. The terminator is present but not
  // counted: "Paul" is sent as five bytes with a size of 4, and an empty text as one zero byte
  // with size 0.
  std::vector<char> value(text.begin(), text.end());
  value.push_back('\0');
  return CallSetCapability(id, cap, VT::String, value.data(), static_cast<int32_t>(text.size()),
                           1) == 1;
}

bool DevicePlugin::SetUI4ArrayCapability(int32_t cap, uint32_t* values, uint16_t count, int32_t id)
{
  return CallSetCapability(id, cap, VT::UI4Array, values, 4, count) != 0;
}

bool DevicePlugin::SetUI4Capability(int32_t cap, uint32_t* value, int32_t id)
{
  return CallSetCapability(id, cap, VT::UI4, value, 4, 1) == 1;
}

bool DevicePlugin::ResetObjectCapabilities(int32_t id)
{
  if (wrapper_.ResetCapabilities == nullptr)
    return false;
  AutoAddRef_IDMCountRefBase hold(this);
  return CallExport(wrapper_.ResetCapabilities, Target(id)) != 0;
}

bool DevicePlugin::AcquireObject(int32_t id)
{
  if (wrapper_.Acquire == nullptr)
    return false;
  AutoAddRef_IDMCountRefBase hold(this);
  // Plug-in events arrive through OnPluginMessage while this call is still running, so images and
  // sensor states are handled before it returns.
  return CallExport(wrapper_.Acquire, Target(id)) != 0;
}

bool DevicePlugin::ConfigureObject(int32_t id)
{
  if (wrapper_.Configure == nullptr)
    return false;
  AutoAddRef_IDMCountRefBase hold(this);
  return CallExport(wrapper_.Configure, Target(id)) != 0;
}
