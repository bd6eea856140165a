/*
 * Answers the host's calls on one channel by passing them, with the object's own id, to the device
 * it is attached to; without a device they fail. In the other direction, OnPluginEvent translates
 * plug-in events into listener events, collecting stored images and reporting sensor states on the
 * way. The images stay in a list that holds a reference on each until ReleaseImages.
 * CreateAcquisitionObject picks the class for a channel and hands out the first reference.
 */
#include "pluginhost/AcquisitionPlugin.h"

#include "acquisition/interface/CapabilityIds.h"
#include "platform/win32/MessageQueue.h"
#include "pluginhost/AcquisitionStop.h"
#include "pluginhost/DevicePlugin.h"
#include "pluginhost/IDevice.h"
#include "pluginhost/ImagePlugin.h"
#include "pluginhost/_3DAcquisitionPlugin.h"

using namespace velor::pluginhost;

namespace Cap = velor::acquisition::Capability;

namespace {

// Listener events raised for plug-in events 1 to 11 (index = plug-in event); -1: none.
// Events 5 and 6 map to 8 and 7.
constexpr int32_t kListenerEventOf[] = {-1, 3, 2, 4, 6, 8, 7, 9, 10, 11, 12, 13};
// This and the next constant are plug-in event numbers, the two after them listener event numbers.
// The two numberings overlap, so a 3 means something else in each.
constexpr int32_t kImageStoredEvent = 2;
constexpr int32_t kSensorStateEvent = 3;
constexpr int32_t kListenerSensorDisabled = 4;
constexpr int32_t kListenerSensorEnabled = 5;

// User input that arrived while the device program ran is not meant for the host's windows.
void DropQueuedMouseMessages()
{
  win32::QueuedMessage message;
  // A null window covers all windows of this thread. The range ends before the wheel messages, and
  // keyboard input stays queued too.
  while (win32::PeekMessage(message, nullptr, win32::WM_MOUSEMOVE, win32::WM_MBUTTONDBLCLK,
                            win32::PM_REMOVE)) {
  }
}

} // namespace

AcquisitionPlugin::~AcquisitionPlugin()
{
  ReleaseImages();
}

int32_t AcquisitionPlugin::AddRef()
{
  Lock();
  const int32_t count = IAcquisition::AddRef();
  Unlock();
  return count;
}

bool AcquisitionPlugin::Acquire()
{
  IDevice* device = Device();
  const bool result = device != nullptr && device->AcquireObject(GetObjectId());
  // Done whether or not the acquisition succeeded.
  DropQueuedMouseMessages();
  return result;
}

bool AcquisitionPlugin::ReleaseImages()
{
  ImageList images;
  // Empties the member before anything is released, so code that a release calls back into sees no
  // image that is about to go.
  images.swap(images_);
  for (IImage* image : images)
    ReleaseAndDelete(image);
  return true;
}

// Copies the pointers without AddRef: the caller hands over one reference per image, which
// ReleaseImages later gives back.
bool AcquisitionPlugin::AddImages(const ImageList& list)
{
  if (list.empty())
    return false;
  images_.insert(images_.end(), list.begin(), list.end());
  return true;
}

bool AcquisitionPlugin::GetValue10013(uint32_t* value)
{
  // Goes through the virtual Raw form, so a subclass that overrides the read changes this answer
  // as well.
  return GetValue10013Raw(value);
}

bool AcquisitionPlugin::GetValue10013Raw(uint32_t* value)
{
  IDevice* device = Device();
  return device != nullptr && device->GetUI4Capability(Cap::HostValue10013, value, GetObjectId());
}

bool AcquisitionPlugin::GetPointer10014(uint32_t* value)
{
  IDevice* device = Device();
  return device != nullptr &&
         device->GetPointerCapability(Cap::HostPointer10014, value, GetObjectId());
}

bool AcquisitionPlugin::GetPointer10011(uint32_t* value)
{
  IDevice* device = Device();
  return device != nullptr &&
         device->GetPointerCapability(Cap::HostPointer10011, value, GetObjectId());
}

bool AcquisitionPlugin::HasCapability10018()
{
  IDevice* device = Device();
  uint32_t value = 0;
  // Only the fact of an answer counts; the value is dropped, so a capability that reads 0 still
  // gives true.
  return device != nullptr && device->GetUI4Capability(Cap::HostValue10018, &value, GetObjectId());
}

void AcquisitionPlugin::OnPluginEvent(int32_t context, int32_t event)
{
  if (event < 1 || event >= static_cast<int32_t>(std::size(kListenerEventOf)))
    return;
  int32_t listenerEvent = kListenerEventOf[event];
  if (event == kImageStoredEvent) {
    IDevice* device = Device();
    std::string path;
    // A path that cannot be read still makes an image; reading it fails later.
    if (device != nullptr)
      device->GetStringCapability(Cap::Name, path, context);
    IImage* image = CreateImageObject(path, context, this);
    if (image == nullptr)
      return;
    // Stored before the listeners are told, so that one looking in GetImages finds the new image.
    // Without an image object no event is raised.
    images_.push_back(image);
  } else if (event == kSensorStateEvent) {
    // The plug-in clears the cell before answering, so a refused read counts as disabled.
    uint32_t state = 1;
    GetSensorState(&state);
    // The cast gives null for another kind of device; NoteSensorState then ignores an enabled
    // state but still handles a disabled one.
    NoteSensorState(dynamic_cast<DevicePlugin*>(Device()), GetObjectId(), state);
    // Replaces the table's value for this event: state 1 raises 5, state 0 raises 4.
    listenerEvent = state != 0 ? kListenerSensorEnabled : kListenerSensorDisabled;
  }
  NotifyListeners(listenerEvent, 0, nullptr);
}

namespace velor::pluginhost {

IAcquisition* CreateAcquisitionObject(IDevice* device, int32_t channelId)
{
  uint32_t sensorType = 0;
  if (device == nullptr || !device->GetUI4Capability(Cap::DeviceTypeCode, &sensorType, channelId))
    sensorType = 0;
  AcquisitionPlugin* acquisition = sensorType == velor::acquisition::DeviceFamily::ThreeD
                                       ? new _3DAcquisitionPlugin()
                                       : new AcquisitionPlugin();
  // No reference has been counted yet, so a failed object is deleted directly instead of released.
  if (!acquisition->Attach(device, channelId)) {
    delete acquisition;
    return nullptr;
  }
  acquisition->AddRef();
  return acquisition;
}

} // namespace velor::pluginhost
