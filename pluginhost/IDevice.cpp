/*
 * Supplies the device-wide operations as thin calls on the typed capability operations, which a
 * derived class implements. Most send -1 as object id, which stands for the device's own; the host
 * window goes with a fixed id instead. RootDevice is the way other objects find their device
 * before they make such a call. The version query is the one with real work: it lends the plug-in
 * a set of text buffers and splits each returned entry into a list item.
 */
#include "pluginhost/IDevice.h"

#include <array>
#include <memory>

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"

using namespace velor::pluginhost;

namespace Cap = velor::acquisition::Capability;

namespace {

// The id is resolved when the call is made: DevicePlugin's Target swaps -1 for the current object
// id and leaves other values, such as the window's 2, alone.
constexpr int32_t kOwnId = IDMObject::kNoObjectId;
// The window goes to the plug-in with an id of the device kind that is not the device's own.
constexpr int32_t kHostWindowObjectId = 2;

constexpr uint16_t kVersionEntryCount = 10;
constexpr uint16_t kVersionEntrySize = 512;

// Splits "name##version##date"; false without two separators.
bool ParseVersionEntry(const std::string& text, SubModuleVersion& entry)
{
  // For "core##1.2##May" first is 4 and second is 9, so the version starts at 6 and is 9 - 4 - 2 =
  // 3 characters long. A further "##" would stay in the date. The entry is filled only once both
  // separators are found.
  const std::string separator(velor::acquisition::kVersionSeparator);
  const size_t first = text.find(separator);
  if (first == std::string::npos)
    return false;
  const size_t second = text.find(separator, first + separator.size());
  if (second == std::string::npos)
    return false;
  entry.name = text.substr(0, first);
  entry.version = text.substr(first + separator.size(), second - first - separator.size());
  entry.date = text.substr(second + separator.size());
  return true;
}

} // namespace

namespace velor::pluginhost {

IDevice* RootDevice(IDMObject* object)
{
  // The dynamic_cast gives null for a chain that does not end in a device, which is how a detached
  // child object is recognised.
  return object != nullptr ? dynamic_cast<IDevice*>(object->GetRoot()) : nullptr;
}

} // namespace velor::pluginhost

bool IDevice::ResetCapabilities()
{
  return ResetObjectCapabilities(kOwnId);
}

bool IDevice::GetPluginName(std::string& out)
{
  return GetStringCapability(Cap::Name, out, kOwnId);
}

bool IDevice::GetSubModuleVersions(SubModuleVersionList& list)
{
  AutoAddRef_IDMCountRefBase hold(this);
  std::array<std::unique_ptr<char[]>, kVersionEntryCount> buffers;
  std::array<char*, kVersionEntryCount> pointers{};
  for (size_t i = 0; i < buffers.size(); ++i) {
    // The trailing () zeroes the buffer, so an entry the plug-in leaves unfilled reads as empty
    // text, has no separator and is skipped below. With nothrow a failed allocation gives false,
    // and the unique_ptrs free the buffers already made.
    buffers[i].reset(new (std::nothrow) char[kVersionEntrySize]());
    if (!buffers[i])
      return false;
    pointers[i] = buffers[i].get();
  }
  if (!GetStringArrayCapability(Cap::Versions, pointers.data(), kVersionEntryCount,
                                kVersionEntrySize, kOwnId))
    return false;
  // Cleared only after the plug-in has accepted the call, so a failure leaves the caller's list as
  // it was.
  list.clear();
  for (char* buffer : pointers) {
    // An entry may fill all 512 bytes; ending it at index 511 keeps the conversion to std::string
    // inside the buffer.
    buffer[kVersionEntrySize - 1] = '\0';
    SubModuleVersion entry;
    if (ParseVersionEntry(buffer, entry))
      list.push_back(entry);
  }
  return true;
}

bool IDevice::GetName(std::string& out)
{
  // A device has no owner and so is its own root. This asks with the actual object id, where
  // GetPluginName sends -1 for the same object.
  IDevice* root = RootDevice(this);
  return root != nullptr && root->GetStringCapability(Cap::Name, out, GetObjectId());
}

bool IDevice::SetDepartmentName(const std::string& text)
{
  return SetStringCapability(Cap::InstitutionalDepartmentName, text, kOwnId);
}

bool IDevice::GetDepartmentName(std::string& out)
{
  return GetStringCapability(Cap::InstitutionalDepartmentName, out, kOwnId);
}

bool IDevice::SetStationName(const std::string& text)
{
  return SetStringCapability(Cap::StationName, text, kOwnId);
}

bool IDevice::GetStationName(std::string& out)
{
  return GetStringCapability(Cap::StationName, out, kOwnId);
}

bool IDevice::SetInstitutionAddress(const std::string& text)
{
  return SetStringCapability(Cap::InstitutionAddress, text, kOwnId);
}

bool IDevice::GetInstitutionAddress(std::string& out)
{
  return GetStringCapability(Cap::InstitutionAddress, out, kOwnId);
}

bool IDevice::SetInstitutionName(const std::string& text)
{
  return SetStringCapability(Cap::InstitutionName, text, kOwnId);
}

bool IDevice::GetInstitutionName(std::string& out)
{
  return GetStringCapability(Cap::InstitutionName, out, kOwnId);
}

bool IDevice::SetImageFolder(const std::string& text)
{
  return SetStringCapability(Cap::ImageFolder, text, kOwnId);
}

bool IDevice::GetImageFolder(std::string& out)
{
  return GetStringCapability(Cap::ImageFolder, out, kOwnId);
}

bool IDevice::SetTraceLevel(uint32_t* value)
{
  return SetUI4Capability(Cap::TraceLevel, value, kOwnId);
}

bool IDevice::GetTraceLevel(uint32_t* value)
{
  return GetUI4Capability(Cap::TraceLevel, value, kOwnId);
}

bool IDevice::GetDeviceInfoText(std::string& out)
{
  return GetStringCapability(Cap::DeviceInfoText, out, kOwnId);
}

bool IDevice::SetConfigurationText(const std::string& text)
{
  return SetStringCapability(Cap::ConfigurationText, text, kOwnId);
}

bool IDevice::GetValue1000F(uint32_t* value)
{
  return GetUI4Capability(Cap::HostValue1000F, value, kOwnId);
}

bool IDevice::SetValue1000F(uint32_t* value)
{
  return SetUI4Capability(Cap::HostValue1000F, value, kOwnId);
}

bool IDevice::SetText1000D(const std::string& text)
{
  return SetStringCapability(Cap::StoredText, text, kOwnId);
}

bool IDevice::SetCharacterSetName(const std::string& text)
{
  return SetStringCapability(Cap::CharacterSetName, text, kOwnId);
}

bool IDevice::SetHostWindow(void* window)
{
  return SetPointerCapability(Cap::HostWindow, window, kHostWindowObjectId);
}
