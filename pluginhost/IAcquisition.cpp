/*
 * Turns a channel's accessors into typed capability calls on the device at the root of its owner
 * chain, sent with the channel's own object id. The device is looked up anew for each call and not
 * cached, so a channel that has let go of its owner is its own root, finds no device and gets
 * false. The file-local helpers hold that null test and pass the device's answer back unchanged. A
 * few accessors never ask the plug-in and give a fixed refusal.
 */
#include "pluginhost/IAcquisition.h"

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/IDevice.h"

using namespace velor::pluginhost;

namespace Cap = velor::acquisition::Capability;

namespace {

// One capability call of the channel on its root device; false without a device.
bool GetUI4(IDevice* device, int32_t cap, uint32_t* value, int32_t id)
{
  // The && stops before the call when there is no device, so the caller's value then stays as it
  // was.
  return device != nullptr && device->GetUI4Capability(cap, value, id);
}

bool SetUI4(IDevice* device, int32_t cap, uint32_t* value, int32_t id)
{
  return device != nullptr && device->SetUI4Capability(cap, value, id);
}

bool GetPointer(IDevice* device, int32_t cap, uint32_t* value, int32_t id)
{
  return device != nullptr && device->GetPointerCapability(cap, value, id);
}

bool SetPointer(IDevice* device, int32_t cap, void* value, int32_t id)
{
  return device != nullptr && device->SetPointerCapability(cap, value, id);
}

bool GetString(IDevice* device, int32_t cap, std::string& out, int32_t id)
{
  return device != nullptr && device->GetStringCapability(cap, out, id);
}

bool SetString(IDevice* device, int32_t cap, const std::string& text, int32_t id)
{
  return device != nullptr && device->SetStringCapability(cap, text, id);
}

} // namespace

IDevice* IAcquisition::Device()
{
  // No reference is taken for the caller: the pointer is good only while the channel keeps its
  // owner, whose reference Attach took.
  return RootDevice(this);
}

bool IAcquisition::Configure()
{
  IDevice* device = Device();
  return device != nullptr && device->ConfigureObject(GetObjectId());
}

bool IAcquisition::GetName(std::string& out)
{
  return GetString(Device(), Cap::Name, out, GetObjectId());
}

bool IAcquisition::GetValue10013(uint32_t*)
{
  return false;
}

bool IAcquisition::GetPointer10014(uint32_t*)
{
  return false;
}

bool IAcquisition::GetPointer10011(uint32_t* value)
{
  // Null is accepted here. The target is set to 0 although the answer is false, whereas the two
  // accessors above leave theirs untouched.
  if (value != nullptr)
    *value = 0;
  return false;
}

uint32_t IAcquisition::GetSensorType()
{
  uint32_t value = 0;
  // A refused call gives 0 whatever was written to the local, so a caller cannot tell a refusal
  // from a plug-in that reports 0.
  return GetUI4(Device(), Cap::DeviceTypeCode, &value, GetObjectId()) ? value : 0;
}

bool IAcquisition::HasCapability10018()
{
  return false;
}

int32_t IAcquisition::QueryReserved(int32_t)
{
  return 0;
}

bool IAcquisition::SetSensorState(uint32_t* value)
{
  // The caller's own pointer goes on to the device operation, null included; only
  // SetCorrectionFlags tests and copies first.
  return SetUI4(Device(), Cap::SensorState, value, GetObjectId());
}

bool IAcquisition::GetSensorState(uint32_t* value)
{
  return GetUI4(Device(), Cap::SensorState, value, GetObjectId());
}

bool IAcquisition::SetValue1000A(uint32_t* value)
{
  return SetUI4(Device(), Cap::ChannelValue1000A, value, GetObjectId());
}

bool IAcquisition::GetValue1000A(uint32_t* value)
{
  return GetUI4(Device(), Cap::ChannelValue1000A, value, GetObjectId());
}

bool IAcquisition::SetSensorOption(uint32_t* value)
{
  return SetUI4(Device(), Cap::SensorOption, value, GetObjectId());
}

bool IAcquisition::GetSensorOption(uint32_t* value)
{
  return GetUI4(Device(), Cap::SensorOption, value, GetObjectId());
}

bool IAcquisition::SetValue10009(uint32_t* value)
{
  return SetUI4(Device(), Cap::ChannelValue10009, value, GetObjectId());
}

bool IAcquisition::GetValue10009(uint32_t* value)
{
  return GetUI4(Device(), Cap::ChannelValue10009, value, GetObjectId());
}

bool IAcquisition::SetText10008(const std::string& text)
{
  return SetString(Device(), Cap::ChannelText10008, text, GetObjectId());
}

bool IAcquisition::GetText10008(std::string& out)
{
  return GetString(Device(), Cap::ChannelText10008, out, GetObjectId());
}

bool IAcquisition::GetText10010(std::string& out)
{
  return GetString(Device(), Cap::ChannelText10010, out, GetObjectId());
}

bool IAcquisition::SetPointer10016(void* value)
{
  return SetPointer(Device(), Cap::HostPointer10016, value, GetObjectId());
}

bool IAcquisition::GetPointer10016(uint32_t* value)
{
  return GetPointer(Device(), Cap::HostPointer10016, value, GetObjectId());
}

bool IAcquisition::SetText10017(const std::string& text)
{
  return SetString(Device(), Cap::HostText10017, text, GetObjectId());
}

bool IAcquisition::GetText10017(std::string& out)
{
  return GetString(Device(), Cap::HostText10017, out, GetObjectId());
}

bool IAcquisition::SetPointer10012(void* value)
{
  return SetPointer(Device(), Cap::HostPointer10012, value, GetObjectId());
}

bool IAcquisition::GetPointer10012(uint32_t* value)
{
  return GetPointer(Device(), Cap::HostPointer10012, value, GetObjectId());
}

bool IAcquisition::GetCorrectionFlags(uint32_t& out)
{
  // The local keeps a failed call away from the caller: if out held 5 and the plug-in refuses, it
  // still holds 5.
  uint32_t value = 0;
  if (!GetUI4(Device(), Cap::CorrectionFlags, &value, GetObjectId()))
    return false;
  out = value;
  return true;
}

bool IAcquisition::SetCorrectionFlags(uint32_t* value)
{
  if (value == nullptr)
    return false;
  // The set operation takes a non-const pointer, so it gets a copy and the caller's flags cannot
  // change through it.
  uint32_t copy = *value;
  return SetUI4(Device(), Cap::CorrectionFlags, &copy, GetObjectId());
}

bool IAcquisition::SetPointer1000D(void* value)
{
  return SetPointer(Device(), Cap::ChannelPointer1000D, value, GetObjectId());
}

bool IAcquisition::SetPointer1000E(void* value)
{
  return SetPointer(Device(), Cap::ChannelPointer1000E, value, GetObjectId());
}

bool IAcquisition::ClearValue1000F()
{
  // The typed operation wants an address, so the zero needs a variable; it exists only until the
  // call returns.
  uint32_t zero = 0;
  return SetUI4(Device(), Cap::ChannelAction1000F, &zero, GetObjectId());
}
