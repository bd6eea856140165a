// The behaviour of the nine exports of a plug-in module over its one device object: the lazy
// start (data folder and trace file), the open state, and the checks made before the device sees
// a call. A module's entry file (PluginEntryPoints.cpp, added by velor_add_plugin_module) defines
// the exports through ThePluginModule.
#pragma once

#include <cstdint>

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/interface/PluginInterface.h"

namespace velor::acquisition {

class PluginModule
{
public:
  explicit PluginModule(AcquisitionDevice& device) : device_(device) {}
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  int32_t GetDeviceId();
  AcquisitionMessageHandler SetMessageHandler(AcquisitionMessageHandler handler);
  int32_t Open(AcquisitionNotifyCallback notify);
  int32_t Close();
  int32_t Acquire(int32_t channelId);
  int32_t Configure(int32_t objectId);
  int32_t GetCapability(int32_t objectId, int32_t capability, int32_t valueType, void* buffer,
                        int32_t elementSize, int32_t count);
  int32_t SetCapability(int32_t objectId, int32_t capability, int32_t valueType, void* value,
                        int32_t elementSize, int32_t count);
  int32_t ResetCapabilities(int32_t objectId);

  bool IsStarted() const { return started_; }
  bool IsOpen() const { return open_; }
  AcquisitionDevice& GetDevice() { return device_; }

private:
  bool Start();

  AcquisitionDevice& device_;
  bool started_ = false;
  bool open_ = false;
};

// Supplied by each plug-in module: its one module object over its device.
PluginModule& ThePluginModule();

} // namespace velor::acquisition
