#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pluginhost/DevicePlugin.h"
#include "pluginhost/PluginConfiguration.h"

class AcquisitionParametersValidation;
class IAcquisition;

// The process-wide (per module) list of loaded devices; it holds one reference on each.
using DeviceList = std::vector<DevicePlugin*>;

namespace velor::pluginhost {

DeviceList& GetDevices();
bool AddToDeviceList(DevicePlugin* device);
// Removes the first entry equal to the device.
bool RemoveFromDeviceList(DevicePlugin* device);

// A new, unbound device holding its creator's reference; none when memory runs out.
DevicePlugin* CreateDevicePlugin(const std::string& modulePath);
// Loads and binds a module once: a name already loaded answers true.
bool LoadDevice(const std::string& moduleName);
// True when LoadDevice succeeded for at least one name.
bool LoadDevices(const ModuleNameList& moduleNames);
// Closes, unbinds, removes and releases the device; true when it was in the list.
bool UnloadDevice(DevicePlugin* device);
void UnloadDevices();

// By module path or its file name, without regard to case. No reference is added.
DevicePlugin* FindDeviceByModule(const std::string& moduleName);
// The device a plug-in object id belongs to. No reference is added.
DevicePlugin* FindDeviceByContext(int32_t objectId);
// The device's first enabled acquisition that the validation accepts. No reference is added.
IAcquisition* FindAcquisition(IDevice* device, AcquisitionParametersValidation* validation);

// The notify callback every plug-in gets in Open.
void OnPluginMessage(int32_t context, int32_t event);
void RefreshAcquisitions(IDevice* device, int32_t context, int32_t event);
void ForwardPluginEvent(IDevice* device, int32_t context, int32_t event, int32_t channelId);

} // namespace velor::pluginhost
