/*
 * Keeps the list of loaded plug-in devices and brings their acquisitions in line with what the
 * plug-ins report. Loading creates a device, binds its module and lists it; unloading closes,
 * unbinds and releases it in that order. A plug-in's callback enters at OnPluginMessage, which
 * asks the listed devices whose object the message concerns. RefreshAcquisitions then either
 * compares the device's channels with its acquisitions or, for an object below the device, passes
 * the event on to the acquisition of its channel.
 */
#include "pluginhost/DeviceManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>

#include "acquisition/interface/CapabilityIds.h"
#include "platform/win32/ExitGate.h"
#include "pluginhost/AcquisitionParametersValidation.h"
#include "pluginhost/AcquisitionPlugin.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/AutoLockDeviceManager.h"
#include "pluginhost/CAutoLockList.h"

using namespace velor::pluginhost;

namespace VT = velor::acquisition::ValueType;
namespace Cap = velor::acquisition::Capability;

namespace {

constexpr int32_t kChannelListChanged = velor::acquisition::ChannelListChanged;
constexpr int32_t kDeviceAcquisitionsAdded = 0;
// DevicePlugin::ClearAcquisitions sends this number and kAcquisitionDisabled as plain 1, so a
// change here has to be made there too.
constexpr int32_t kDeviceAcquisitionsRemoved = 1;
constexpr int32_t kAcquisitionEnabled = 0;
constexpr int32_t kAcquisitionDisabled = 1;

bool EqualNoCase(const std::string& a, const std::string& b)
{
  // Equal sizes are checked first because std::equal reads as many characters from b as a has. The
  // casts keep accented characters from reaching tolower as negative values, which it doesn't
  // allow.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string FileNamePart(const std::string& path)
{
  // Takes either slash: "C:\scan\cam.dll" and "C:/scan/cam.dll" both give "cam.dll".
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

IAcquisition* FindByObjectId(AcquisitionList& list, int32_t objectId)
{
  for (IAcquisition* acquisition : list) {
    if (acquisition->GetObjectId() == objectId)
      return acquisition;
  }
  return nullptr;
}

} // namespace

namespace velor::pluginhost {

DeviceList& GetDevices()
{
  // Never destroyed: a scan thread that the process's exit stops for good still holds the
  // devices (the exit may come before it has reached them). In the module's own storage, which
  // holds nothing once the devices are unloaded.
  alignas(DeviceList) static unsigned char storage[sizeof(DeviceList)];
  static DeviceList* const devices = new (storage) DeviceList;
  return *devices;
}

bool AddToDeviceList(DevicePlugin* device)
{
  if (device == nullptr)
    return false;
  AutoLockDeviceManager lock;
  // Takes over the creator's reference instead of adding one. Duplicates are not looked for here;
  // LoadDevice checks the name beforehand.
  GetDevices().push_back(device);
  return true;
}

bool RemoveFromDeviceList(DevicePlugin* device)
{
  if (device == nullptr)
    return false;
  AutoLockDeviceManager lock;
  DeviceList& devices = GetDevices();
  const auto found = std::find(devices.begin(), devices.end(), device);
  if (found == devices.end())
    return false;
  devices.erase(found);
  // An empty list holds no memory: the module may be unloaded with it.
  if (devices.empty())
    DeviceList().swap(devices);
  return true;
}

DevicePlugin* CreateDevicePlugin(const std::string& modulePath)
{
  return new (std::nothrow) DevicePlugin(modulePath);
}

bool LoadDevice(const std::string& moduleName)
{
  if (FindDeviceByModule(moduleName) != nullptr)
    return true;
  DevicePlugin* device = CreateDevicePlugin(moduleName);
  if (device == nullptr)
    return false;
  // Only a bound device enters the list. It is not open yet: Open is what gives the plug-in its
  // callback.
  if (device->Bind())
    return AddToDeviceList(device);
  ReleaseAndDelete(device);
  return false;
}

bool LoadDevices(const ModuleNameList& moduleNames)
{
  // One failing module doesn't stop the others; every name is tried.
  bool any = false;
  for (const std::string& name : moduleNames) {
    if (LoadDevice(name))
      any = true;
  }
  return any;
}

bool UnloadDevice(DevicePlugin* device)
{
  if (device == nullptr)
    return false;
  // Keeps the device alive until the last line, whatever the steps between release. Close comes
  // before Unbind because it calls an export of the module.
  device->AddRef();
  device->Close();
  device->Unbind();
  const bool removed = RemoveFromDeviceList(device);
  // The list's reference, then our own; another holder keeps the device alive.
  if (removed)
    device->Release();
  // The plain Release above can't be the last one while our own reference is held, so only this
  // call may delete the device.
  ReleaseAndDelete(device);
  return removed;
}

void UnloadDevices()
{
  AutoLockDeviceManager lock;
  DeviceList& devices = GetDevices();
  while (!devices.empty()) {
    // Read afresh each round, since UnloadDevice erases the entry and so invalidates any iterator
    // into the list.
    DevicePlugin* device = devices.front();
    if (!UnloadDevice(device)) {
      // Never loop on an entry that cannot be removed.
      devices.erase(devices.begin());
    }
  }
  DeviceList().swap(devices);
}

DevicePlugin* FindDeviceByModule(const std::string& moduleName)
{
  AutoLockDeviceManager lock;
  for (DevicePlugin* device : GetDevices()) {
    std::string path;
    device->GetModulePath(path);
    // A listed "C:\scan\cam.dll" is found by its full path and by "CAM.DLL". The reverse doesn't
    // hold: a device listed as "cam.dll" is not found by a full path.
    if (EqualNoCase(path, moduleName) || EqualNoCase(FileNamePart(path), moduleName))
      return device;
  }
  return nullptr;
}

DevicePlugin* FindDeviceByContext(int32_t objectId)
{
  AutoLockDeviceManager lock;
  // Walks a copy, because the call below runs plug-in code that may lead back to the list and
  // change it.
  const DeviceList devices = GetDevices();
  for (DevicePlugin* device : devices) {
    AutoAddRef_IDMCountRefBase hold(device);
    CAutoLockList deviceLock(device);
    if (!device->HasGetCapability())
      continue;
    // An answer alone is not enough, as a plug-in might answer for an id it doesn't own: the
    // device id it gives must also be this device's own.
    uint32_t cell = 0;
    if (device->CallGetCapability(objectId, Cap::DeviceIdOf, VT::Pointer, &cell, 4, 1) == 1 &&
        static_cast<int32_t>(cell) == device->GetObjectId())
      return device;
  }
  return nullptr;
}

IAcquisition* FindAcquisition(IDevice* device, AcquisitionParametersValidation* validation)
{
  if (device == nullptr)
    return nullptr;
  AutoAddRef_IDMCountRefBase hold(device);
  CAutoLockList lock(device);
  // Walks the device's own list, so Validate must not add or remove acquisitions. Without a
  // validation nothing matches, rather than the first enabled one.
  for (IAcquisition* acquisition : device->GetAcquisitions()) {
    if (!acquisition->IsEnabled())
      continue;
    AutoAddRef_IDMCountRefBase holdAcquisition(acquisition);
    if (validation != nullptr && validation->Validate(acquisition))
      return acquisition;
  }
  return nullptr;
}

void OnPluginMessage(int32_t context, int32_t event)
{
  // Called from inside a plug-in's export: host code that the host's exit waits for; a message
  // that comes once the exit has begun is let go.
  win32::ExitGate::Stint call;
  if (call.Refused())
    return;
  DevicePlugin* device = FindDeviceByContext(context);
  if (device == nullptr)
    return;
  AutoAddRef_IDMCountRefBase hold(device);
  CAutoLockList lock(device);
  // The qualified call takes the base class's lock; the lock object above calls the device's own
  // Lock, which is empty in DevicePlugin.
  device->IDMCountRefBase::Lock();
  RefreshAcquisitions(device, context, event);
  device->IDMCountRefBase::Unlock();
}

void RefreshAcquisitions(IDevice* device, int32_t context, int32_t event)
{
  if (device == nullptr)
    return;
  AutoAddRef_IDMCountRefBase hold(device);
  CAutoLockList lock(device);
  std::array<uint32_t, velor::acquisition::kMaxChannelIds> ids{};
  // Asked for the context, not for the device: for an object below the device, the first id is the
  // channel it belongs to. The array starts zeroed, so an unanswered call leaves channel id 0.
  const int32_t count =
      device->HasGetCapability()
          ? device->CallGetCapability(context, Cap::Channels, VT::PointerArray, ids.data(), 4,
                                      static_cast<int32_t>(ids.size()))
          : 0;
  if (context != device->GetObjectId()) {
    ForwardPluginEvent(device, context, event, static_cast<int32_t>(ids[0]));
    return;
  }
  if (event != kChannelListChanged)
    return;

  AcquisitionList& acquisitions = device->GetAcquisitions();
  // Starts with all current acquisitions and loses each one still reported; the rest are gone.
  // With enabled acquisitions 1 and 2 and reported channels 2 and 3, removed ends as {1}, added as
  // {3} and the device's list as {2, 3}.
  AcquisitionList removed = acquisitions;
  AcquisitionList added;
  // The plug-in's count may exceed what the array holds. A count of 0 or less skips the loop, and
  // so removes all acquisitions.
  const int32_t seen = std::min<int32_t>(count, static_cast<int32_t>(ids.size()));
  for (int32_t i = 0; i < seen; ++i) {
    const int32_t channelId = static_cast<int32_t>(ids[i]);
    IAcquisition* acquisition = FindByObjectId(acquisitions, channelId);
    if (acquisition != nullptr) {
      removed.remove(acquisition);
    } else {
      acquisition = CreateAcquisitionObject(device, channelId);
      if (acquisition == nullptr)
        continue;
      acquisitions.push_back(acquisition);
    }
    // Also catches an id reported twice: the second time the acquisition is found and already
    // enabled. One that was known but disabled goes on and is announced as added.
    if (acquisition->IsEnabled())
      continue;
    // Listeners are told while IsEnabled still answers false.
    acquisition->NotifyListeners(kAcquisitionEnabled, 0, nullptr);
    acquisition->SetEnabled(true);
    if (std::find(added.begin(), added.end(), acquisition) == added.end())
      added.push_back(acquisition);
  }
  if (!added.empty())
    device->NotifyListeners(kDeviceAcquisitionsAdded, 1, &added);
  // The removed acquisitions are still alive and in the device's list during this call. The list
  // passed is a local one, so a listener must not keep its address.
  if (!removed.empty())
    device->NotifyListeners(kDeviceAcquisitionsRemoved, 1, &removed);
  for (IAcquisition* acquisition : removed) {
    // Its images hold references on it: released first, as when the device closes, or the
    // acquisition and through it the device would never reach a count of 0.
    acquisition->ReleaseImages();
    if (acquisition->IsEnabled())
      acquisition->NotifyListeners(kAcquisitionDisabled, 0, nullptr);
    acquisition->SetEnabled(false);
    // Taken out of the list before the release, which may delete it.
    acquisitions.remove(acquisition);
    ReleaseAndDelete(acquisition);
  }
}

void ForwardPluginEvent(IDevice* device, int32_t context, int32_t event, int32_t channelId)
{
  if (device == nullptr)
    return;
  AutoAddRef_IDMCountRefBase hold(device);
  CAutoLockList lock(device);
  // A copy, since a listener reached through OnPluginEvent may change the device's list during the
  // loop.
  const AcquisitionList acquisitions = device->GetAcquisitions();
  for (IAcquisition* acquisition : acquisitions) {
    // A disabled acquisition gets no events, even if its channel id matches.
    if (acquisition->GetObjectId() != channelId || !acquisition->IsEnabled())
      continue;
    if (auto* plugin = dynamic_cast<AcquisitionPlugin*>(acquisition))
      plugin->OnPluginEvent(context, event);
  }
}

} // namespace velor::pluginhost
