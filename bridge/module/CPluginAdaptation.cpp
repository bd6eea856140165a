/*
 * Runs the device plug-ins for an imaging host, from loading to unloading, and passes each newly
 * stored image on to the derived class. Opening sets up the trace, claims a named mutex that keeps
 * the bridge to one instance, then loads the plug-ins and starts their devices. Device events
 * attach or detach a second listener on the acquisitions, and that listener's events bring in
 * image paths and sensor states. Closing goes the opposite way and gives the mutex back last.
 * Plug-in code can still be running when the process begins to exit, so calls into it are followed
 * by checks of the exit gate before shared state is touched again.
 */
#include "bridge/module/CPluginAdaptation.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/OutputterFileText.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/NamedMutex.h"
#include "platform/win32/SystemRoot.h"
#include "platform/win32/Window.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/AutoLockDeviceManager.h"
#include "pluginhost/CAutoLockList.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IDevice.h"
#include "pluginhost/IImage.h"
#include "pluginhost/PluginConfiguration.h"

using namespace velor::core;
using namespace velor::pluginhost;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kComputedRadiography = 512;
constexpr int32_t kTraceFileLimit = 0x100000;
constexpr int32_t kDevicesAdded = 0;
constexpr int32_t kDevicesRemoved = 1;
constexpr int32_t kImageAdded = 2;
constexpr int32_t kSensorOff = 4;
constexpr int32_t kSensorOn = 5;

// The single-instance mutex of the process.
std::unique_ptr<win32::NamedMutex>& SingleInstanceMutex()
{
  // A null pointer means that this process does not hold the mutex. It is kept outside the
  // adaptation object, so that Open and Close share it across repeated opens.
  static std::unique_ptr<win32::NamedMutex> mutex;
  return mutex;
}

const char* LevelName(int32_t level)
{
  // The order of the names must follow the levels 0 to 4. A level outside them gives an empty
  // string, so the result can go to %s without a null check.
  static const char* const names[] = {"USER", "ERROR", "WARNING", "INFORMATION", "DEBUG"};
  return level >= 0 && level <= 4 ? names[level] : "";
}

// The trace-log bits each adaptation level enables.
int32_t LevelBits(int32_t level)
{
  // The levels are cumulative: 2 gives USER, ERROR and WARNING. An unknown level gives 0, which
  // ApplyTraceLevel takes as invalid.
  switch (level) {
  case 0:
    return TraceLog::USER;
  case 1:
    return TraceLog::USER | TraceLog::ERROR;
  case 2:
    return TraceLog::USER | TraceLog::ERROR | TraceLog::WARNING;
  case 3:
    return TraceLog::USER | TraceLog::ERROR | TraceLog::WARNING | TraceLog::INFORMATION;
  case 4:
    return TraceLog::USER | TraceLog::ERROR | TraceLog::WARNING | TraceLog::INFORMATION |
           TraceLog::DEBUG;
  default:
    return 0;
  }
}

// The plug-in trace level for an adaptation level: USER 4, ERROR 0, WARNING 1, INFORMATION 2,
// DEBUG 3.
uint32_t PluginLevel(int32_t level)
{
  // Levels 1 to 4 move down by one, so WARNING (2) becomes 1. USER needs its own case because 0 -
  // 1 would wrap to 4294967295. Negative levels would wrap too, which is why TracePluginLevel
  // checks the range first.
  return level == 0 ? 4u : static_cast<uint32_t>(level - 1);
}

bool EnsureFolder(const fs::path& folder)
{
  // The error_code overloads report a failure without throwing. create_directories also returns
  // false when the folder is already there, so the second is_directory accepts a folder that
  // someone else made since the first test.
  std::error_code ec;
  if (fs::is_directory(folder, ec))
    return true;
  return fs::create_directories(folder, ec) || fs::is_directory(folder, ec);
}

// A name that stays inside the folder it is put in: no separator, not "." or "..".
bool IsPlainFileName(std::string_view name)
{
  // The colon is refused along with the separators, since on Windows it can introduce a drive, as
  // in "C:x.log", or a named stream of a file.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

// Releases a reference the listener took, deleting the object at 0.
void LetGo(IDMCountRefBase* object)
{
  ReleaseAndDelete(object);
}

} // namespace

// The listener only stores the reference here and first uses it when an acquisition reports an
// event, so handing out *this during construction calls nothing on the unfinished object.
CPluginAdaptation::CPluginAdaptation() : acquisitionListener_(*this)
{
}

CPluginAdaptation::~CPluginAdaptation() = default;

bool CPluginAdaptation::Exiting()
{
  return win32::ExitGate::Closing();
}

fs::path CPluginAdaptation::DataFolderPath(const std::string& fileName)
{
  // An absent or empty setting selects the common folder, which gives for example
  // <common>/TW/Emulator/emulconf.xml. A path is returned even when a folder could not be made, so
  // callers learn of that only when they open the file.
  std::string setting;
  fs::path folder;
  if (ReadRegistryString("SOLVEX", "AppDataPath", setting, "") && !setting.empty()) {
    folder = win32::MapWindowsPath(setting);
  } else {
    const fs::path common = win32::SpecialFolderPath(win32::SpecialFolder::CommonAppData);
    EnsureFolder(common);
    folder = common / "TW";
  }
  if (EnsureFolder(folder)) {
    folder /= "Emulator";
    EnsureFolder(folder);
  }
  return folder / fileName;
}

void CPluginAdaptation::ReadConfiguration()
{
  // TinyXML throws when memory runs out: the settings then stay as they are.
  velor::core::Guarded([&] {
    // Each return below leaves only the lambda, with the settings at the values they had so far.
    const fs::path path = DataFolderPath("emulconf.xml");
    TiXmlDocument document(path.string().c_str());
    if (!document.LoadFile()) {
      VX_TRACE(TraceLog::INFORMATION)("Failed to load %s configuration file", path.c_str());
      return;
    }
    TiXmlElement* root = document.FirstChildElement("document");
    if (root == nullptr)
      return;
    // The name must match exactly, and the first matching device element decides: the search ends
    // there even if it has no trace element, and a later duplicate is not read.
    const std::string deviceName = GetDeviceName();
    for (TiXmlElement* device = root->FirstChildElement("device"); device != nullptr;
         device = device->NextSiblingElement("device")) {
      const char* name = device->Attribute("name");
      if (name == nullptr || deviceName != name)
        continue;
      TiXmlElement* trace = device->FirstChildElement("trace");
      if (trace == nullptr)
        return;
      // Only these four lower-case words are known. Anything else keeps the level that SetUpTrace
      // set before the call.
      if (const char* level = trace->Attribute("level")) {
        const std::string text = level;
        if (text == "error")
          traceLevel_ = ERROR;
        else if (text == "warning")
          traceLevel_ = WARNING;
        else if (text == "information")
          traceLevel_ = INFORMATION;
        else if (text == "debug")
          traceLevel_ = DEBUG;
      }
      // The plain-name test matters because the name is appended to the data folder: an absolute
      // path would replace the folder, and ".." would climb out of it. After a refusal the default
      // file stays in use.
      if (const char* file = trace->Attribute("filename")) {
        if (IsPlainFileName(file))
          traceFilePath_ = DataFolderPath(file).string();
        else
          VX_TRACE(TraceLog::ERROR)
        ("Trace file name '%s' refused: only a file name inside the data folder is taken", file);
      }
      return;
    }
  });
}

bool CPluginAdaptation::ApplyTraceLevel(int32_t level)
{
  // All levels go off before the new ones come on, so a change from 4 to 1 leaves no WARNING,
  // INFORMATION or DEBUG behind.
  TraceLog::DisableLevels(0, TraceLog::ALL);
  const int32_t bits = LevelBits(level);
  if (bits == 0) {
    VX_TRACE(TraceLog::ERROR)("Cannot switch trace level. (%d is an in valid trace level)", level);
    return false;
  }
  TraceLog::EnableLevels(0, bits);
  VX_TRACE(TraceLog::USER)("Switch trace level to %s level", LevelName(level));
  return true;
}

void CPluginAdaptation::SetUpTrace()
{
  // The order counts: the defaults come first so that the configuration can override them, and the
  // file outputter is made only once the final path is known.
  traceLevel_ = GetDefaultTraceLevel();
  traceFilePath_ = DataFolderPath(GetTraceFileName()).string();
  ReadConfiguration();
  if (TraceLog::Manager* manager = TraceLog::Manager::Instance()) {
    // Open comes through here each time, so without this removal a second open would add another
    // outputter beside the first and lines would be written twice.
    manager->RemoveAllOutputters();
    manager->AddOutputter(
        std::make_unique<TraceLog::OutputterFileText>(traceFilePath_, kTraceFileLimit, 0));
  }
  ApplyTraceLevel(traceLevel_);
}

bool CPluginAdaptation::Open(win32::WindowHandle hostWindow)
{
  // The modules are listed before anything is changed, so a failure here leaves the trace, the
  // mutex and the device list as they were.
  ModuleNameList modules;
  if (!ListPluginModules(kComputedRadiography, modules))
    return false;
  SetUpTrace();
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::Open entry");
  AutoLockDeviceManager lock;
  const size_t loaded = GetDevices().size();

  // A mutex held from an earlier open is reused. Creating it again would report AlreadyExists for
  // this process's own handle and refuse the open.
  std::unique_ptr<win32::NamedMutex>& mutex = SingleInstanceMutex();
  if (!mutex) {
    win32::NamedMutex::Created created{};
    mutex = win32::NamedMutex::Create(GetModuleName(), created);
    if (mutex && created == win32::NamedMutex::Created::AlreadyExists) {
      // Another instance holds the bridge: let go of the handle at once, so that a later open
      // in this process checks again instead of passing on a handle it never owned.
      mutex.reset();
      VX_TRACE(TraceLog::ERROR)("Failed to Create Mutex. Fatal error");
      return false;
    }
    if (!mutex) {
      VX_TRACE(TraceLog::ERROR)("Failed to Create Mutex. Fatal error");
      return false;
    }
  }
  // Devices left from an earlier open are not loaded or started a second time.
  if (loaded > 0)
    return true;

  VX_TRACE(TraceLog::USER)("Try to load installed plug-ins...");
  const bool anyLoaded = LoadDevices(modules);
  // The gate goes after the exit handlers of the plug-ins (and of what they brought): at exit it
  // runs first, and waits for a call under way here before their statics go.
  win32::ExitGate::Arm();
  if (Exiting())
    return false;
  // The mutex stays held after this failure. A new Open goes on with it, and Close gives it back.
  if (!anyLoaded) {
    hostWindow_ = nullptr;
    return false;
  }
  bool started = false;
  StartDevices(hostWindow, started);
  if (Exiting())
    return false;
  if (!started)
    hostWindow_ = nullptr;
  return started;
}

void CPluginAdaptation::TracePluginLevel(IDevice& device)
{
  // PluginLevel has a meaningful result only for 0 to 4, so other values stop here.
  if (traceLevel_ < 0 || traceLevel_ > 4) {
    VX_TRACE(TraceLog::ERROR)("Unknown Trace level");
    return;
  }
  uint32_t level = PluginLevel(traceLevel_);
  const bool set = device.SetTraceLevel(&level);
  if (Exiting())
    return;
  if (set)
    VX_TRACE(TraceLog::USER)("Set the plugin trace level to %s", LevelName(traceLevel_));
  else
    VX_TRACE(TraceLog::ERROR)("Failed to set the plugin trace level to %s", LevelName(traceLevel_));
}

void CPluginAdaptation::StartDevices(win32::WindowHandle hostWindow, bool& started)
{
  // This is a copy of the list, so a change to the device list during the plug-in calls does not
  // disturb the loop.
  const DeviceList devices = GetDevices();
  for (DevicePlugin* device : devices) {
    // The reference is taken before the lock and, as locals are destroyed in reverse order, given
    // back after it. The device therefore still exists when it is unlocked.
    AutoAddRef_IDMCountRefBase hold(device);
    CAutoLockList deviceLock(device);
    TracePluginLevel(*device);
    if (Exiting())
      return;
    // The listener is attached before the device opens, so acquisitions announced from inside Open
    // already reach Notify.
    device->Lock();
    device->GetListeners().push_back(this);
    device->Unlock();
    std::string name;
    device->GetPluginName(name);
    VX_TRACE(TraceLog::USER)("%s Found, try to start this device", name.c_str());
    // The window is stored before Open as well, so that NotifyHost has its target if the plug-in
    // calls back during the opening.
    hostWindow_ = hostWindow;
    device->SetHostWindow(hostWindow);
    // SetHostWindow has just run plug-in code, so the exit is checked once more and Open is
    // skipped if it has begun.
    const bool opened = !Exiting() && device->Open();
    if (Exiting())
      return;
    if (opened) {
      VX_TRACE(TraceLog::USER)("%s started, select it", name.c_str());
      started = true;
    } else {
      // A device that did not open must not keep a pointer to this listener. The other devices are
      // still tried, as one started device is enough for Open to succeed.
      auto& listeners = device->GetListeners();
      listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    }
  }
}

namespace {

// Unloads every device as the bridge's device host does: closed, unbound, out of the list, and
// released as often as it is still referenced, so that nothing of it stays.
void UnloadInstanceDevices()
{
  AutoLockDeviceManager lock;
  DeviceList& devices = GetDevices();
  // The front device is taken until none is left, because each pass shortens the list.
  while (!devices.empty()) {
    DevicePlugin* device = devices.front();
    device->Close();
    // A plug-in refuses the close once the process exits: its code may be running on the exiting
    // thread, and must stay mapped.
    if (CPluginAdaptation::Exiting())
      return;
    device->Unbind();
    // If the device host does not remove the device, the entry is erased here, otherwise the loop
    // would meet the same device again.
    if (!RemoveFromDeviceList(device))
      devices.erase(devices.begin());
    // One reference is expected. With a count of 3, the mismatch is traced, the loop releases two,
    // and ReleaseAndDelete drops the last.
    const int32_t count = device->GetRefCount();
    if (count != 1)
      VX_TRACE(TraceLog::INFORMATION)
    ("%s: Refcount error: %d != 1", "DevicesManagerBase::UnloadInstanceDevice", count);
    for (int32_t i = 0; i < count - 1; ++i)
      device->Release();
    ReleaseAndDelete(device);
  }
}

} // namespace

bool CPluginAdaptation::Close()
{
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::Close entry");
  {
    // The inner block gives up the manager lock before UnloadInstanceDevices takes its own.
    AutoLockDeviceManager lock;
    const DeviceList devices = GetDevices();
    for (DevicePlugin* device : devices) {
      AutoAddRef_IDMCountRefBase hold(device);
      CAutoLockList deviceLock(device);
      // The device closes while this listener is still attached, so acquisitions withdrawn during
      // the close reach Notify and their references are given back. Only then is the listener
      // removed.
      device->Close();
      if (Exiting())
        return false;
      auto& listeners = device->GetListeners();
      listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    }
  }
  hostWindow_ = nullptr;
  UnloadInstanceDevices();
  if (Exiting())
    return false;
  // Without a held mutex the result is false, although the devices have been unloaded by now.
  std::unique_ptr<win32::NamedMutex>& mutex = SingleInstanceMutex();
  if (!mutex)
    return false;
  const bool closed = mutex->Close();
  // The empty pointer makes the next Open create the mutex anew.
  mutex.reset();
  return closed;
}

void CPluginAdaptation::Notify(IDMObject* device, int32_t event, intptr_t /*p1*/,
                               const void* acquisitions)
{
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::Notify entry");
  AutoAddRef_IDMCountRefBase hold(device);
  CAutoLockList deviceLock(dynamic_cast<IDevice*>(device));
  if (acquisitions == nullptr)
    return;
  // The sender must pass an AcquisitionList for events 0 and 1, since a void pointer cannot be
  // checked. Other events do not read the list.
  const auto& list = *static_cast<const AcquisitionList*>(acquisitions);
  if (event == kDevicesAdded) {
    for (IAcquisition* acquisition : list) {
      // This reference pairs with the listener entry added below: event 1 finds the entry, removes
      // it and gives back exactly one reference.
      acquisition->AddRef();
      acquisition->Lock();
      acquisition->GetListeners().push_back(&acquisitionListener_);
      acquisition->Unlock();
    }
  } else if (event == kDevicesRemoved) {
    for (IAcquisition* acquisition : list) {
      acquisition->Lock();
      auto& listeners = acquisition->GetListeners();
      const auto found = std::find(listeners.begin(), listeners.end(), &acquisitionListener_);
      const bool held = found != listeners.end();
      if (held)
        listeners.erase(found);
      // The lock is released before LetGo, which may delete the acquisition.
      acquisition->Unlock();
      // Only what event 0 took is given back; the device host releases the withdrawn
      // acquisition's images itself.
      if (held)
        LetGo(acquisition);
    }
  }
}

void CPluginAdaptation::NotifyAcquisition(IDMObject* object, int32_t event)
{
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::Notify entry");
  auto* acquisition = dynamic_cast<IAcquisition*>(object);
  if (acquisition == nullptr)
    return;
  // The acquisition must outlive the hand-over, even if event 1 arrives meanwhile and gives back
  // the reference that Notify took.
  AutoAddRef_IDMCountRefBase hold(acquisition);
  if (event == kImageAdded) {
    ImageList& images = acquisition->GetImages();
    // back() on an empty list is undefined, so an event without an image ends here.
    if (images.empty())
      return;
    std::string path;
    images.back()->GetFilePath(path);
    std::string name;
    acquisition->GetName(name);
    VX_TRACE(TraceLog::USER)("%s --> %s", name.c_str(), path.c_str());
    const bool handedOver = HandOverResult(acquisition->GetSensorType(), path);
    // The file stays where it is once the process exits.
    if (Exiting())
      return;
    if (handedOver) {
      VX_TRACE(TraceLog::USER)("%s : detete", path.c_str());
      // With the error_code a failed removal does not throw. The file then simply remains.
      std::error_code ec;
      fs::remove(path, ec);
    } else {
      VX_TRACE(TraceLog::ERROR)("Failed to send %s", path.c_str());
      // The DICOM file stays; the plug-in is told to keep the scanner's files beside it.
      if (auto* device = dynamic_cast<IDevice*>(acquisition->GetRoot())) {
        // The image's object id goes along, so the request concerns this one image.
        uint32_t keep = 1;
        device->SetUI4Capability(velor::acquisition::Capability::KeepImageSource, &keep,
                                 images.back()->GetObjectId());
      }
    }
  } else if (event == kSensorOff) {
    OnSensorStateOff();
  } else if (event == kSensorOn) {
    OnSensorStateOn();
  }
}

bool CPluginAdaptation::NotifyHost(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  if (Exiting())
    return false;
  VX_TRACE(TraceLog::INFORMATION)
  ("HWnd = %p msg = %u wParam=%p lParam=%p", hostWindow_, message, reinterpret_cast<void*>(wParam),
   reinterpret_cast<void*>(lParam));
  // The window is copied while the exit still waits for this call. Once Away is in effect the
  // object may be going, so the send uses locals only.
  const win32::WindowHandle window = hostWindow_;
  // The host's code, which may wait for the thread that exits: the exit does not wait for it.
  win32::ExitGate::Away host;
  win32::SendMessage(window, message, wParam, lParam);
  return true;
}
