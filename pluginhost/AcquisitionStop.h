#pragma once

#include <cstdint>

class DevicePlugin;

// The stop of a running acquisition, asked on another thread than the one that acquires (an
// application that disables the data source during a scan). The plug-ins take it as a set of
// their channel's sensor state to "disabled" (capability 0x10006): the channel then ends its
// acquisition soon, as a failed one, its device program stopped. The host asks it only while the
// channel reports its sensor state as enabled, so that a stop never outlives its acquisition;
// one asked before that is passed on when the channel reports it.
namespace velor::pluginhost {

// On the acquiring thread, before the acquisitions: no stop is asked.
void BeginAcquisitions();
// On the acquiring thread, once a plug-in's Acquire has returned: its channel is no longer told
// anything (the module may be unloaded next).
void AcquisitionReturned();
// Any thread: the running acquisition is asked to stop, and so is any that starts before
// EndAcquisitions.
void StopAcquisitions();
// Whether StopAcquisitions was called since BeginAcquisitions.
bool AcquisitionsStopped();
// On the acquiring thread, from the plug-in's sensor-state event: the channel's state as read.
void NoteSensorState(DevicePlugin* device, int32_t channelId, uint32_t state);

} // namespace velor::pluginhost
