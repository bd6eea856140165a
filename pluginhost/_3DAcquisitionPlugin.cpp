/*
 * Adapts the common acquisition to three-dimensional channels. Event 2 is dropped and the others
 * pass to the base class; Acquire releases the earlier images, sends the plug-in a parameter block
 * and then runs the base acquisition.
 */
#include "pluginhost/_3DAcquisitionPlugin.h"

#include <cstdint>
#include <exception>

#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/PluginInterface.h"
#include "pluginhost/IDevice.h"

namespace {

constexpr int32_t kImageAddedEvent = 2;
// The three-dimensional plug-ins take their acquisition parameters on object id 1.
constexpr int32_t kParameterObjectId = 1;

} // namespace

void _3DAcquisitionPlugin::NotifyListeners(int32_t event, intptr_t p1, const void* p2)
{
  if (event == kImageAddedEvent)
    return;
  AcquisitionPlugin::NotifyListeners(event, p1, p2);
}

bool _3DAcquisitionPlugin::Acquire()
{
  try {
    ReleaseImages();
    IDevice* device = Device();
    if (device != nullptr && device->HasSetCapability()) {
      // The block carries the address of this local, so it is valid only inside this scope.
      uint8_t flag = 1;
      uintptr_t block[6] = {2, 15, 19, reinterpret_cast<uintptr_t>(&flag), 1, 1};
      device->CallSetCapability(kParameterObjectId,
                                velor::acquisition::Capability::HostPointer10012,
                                velor::acquisition::ValueType::Pointer, block, 4, 1);
    }
    return AcquisitionPlugin::Acquire();
  } catch (const std::exception&) {
    return false;
  }
}
