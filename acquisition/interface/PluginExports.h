// The nine exports of a plug-in module, with C linkage and default visibility. Only a plug-in
// module's entry file includes this header; hosts bind the exports by name through the function
// types of PluginInterface.h.
#pragma once

#include <cstdint>

#include "acquisition/interface/PluginInterface.h"

#define VELOR_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

VELOR_PLUGIN_EXPORT int32_t Acquire(int32_t channelId);
VELOR_PLUGIN_EXPORT int32_t Close();
VELOR_PLUGIN_EXPORT int32_t Configure(int32_t objectId);
VELOR_PLUGIN_EXPORT int32_t GetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* buffer, int32_t elementSize, int32_t count);
VELOR_PLUGIN_EXPORT int32_t GetDeviceId();
VELOR_PLUGIN_EXPORT int32_t Open(velor::acquisition::AcquisitionNotifyCallback notify);
VELOR_PLUGIN_EXPORT int32_t ResetCapabilities(int32_t objectId);
VELOR_PLUGIN_EXPORT int32_t SetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* value, int32_t elementSize, int32_t count);
VELOR_PLUGIN_EXPORT velor::acquisition::AcquisitionMessageHandler
SetMessageHandler(velor::acquisition::AcquisitionMessageHandler handler);
