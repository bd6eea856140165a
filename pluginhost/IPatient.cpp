/*
 * Sends patient data to the plug-in through the root device, under the patient's object id. The
 * two name functions are shared with the study and differ per caller only in object and
 * capability. They exchange a whole array of name parts but fill a single slot, so one part is
 * read or written at a time. Without a device each operation gives false.
 */
#include "pluginhost/IPatient.h"

#include <array>
#include <cstring>

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/IDevice.h"

using namespace velor::pluginhost;

namespace Cap = velor::acquisition::Capability;

namespace velor::pluginhost {

namespace {

constexpr uint16_t kNameComponents = velor::acquisition::kNameComponentCount;
constexpr uint16_t kNameBufferSize = 512;

// Must pass before the index is used on the entries arrays, which have exactly kNameComponents
// slots.
bool ValidIndex(int32_t index)
{
  return index >= 0 && index < kNameComponents;
}

} // namespace

bool GetNameComponent(IDMObject& object, int32_t cap, int32_t index, std::string& out)
{
  IDevice* device = RootDevice(&object);
  if (device == nullptr || !ValidIndex(index))
    return false;
  std::array<char, kNameBufferSize> buffer{};
  // The braces make every slot null. For index 1 only entries[1] points to a buffer, so the given
  // name alone is asked for.
  std::array<char*, kNameComponents> entries{};
  entries[index] = buffer.data();
  if (!device->GetStringArrayCapability(cap, entries.data(), kNameComponents, kNameBufferSize,
                                        object.GetObjectId()))
    return false;
  // strnlen stops at the buffer's size, so text that fills all 512 bytes without a terminator is
  // still read within bounds.
  out.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return true;
}

bool SetNameComponent(IDMObject& object, int32_t cap, int32_t index, const std::string& text)
{
  IDevice* device = RootDevice(&object);
  if (device == nullptr || !ValidIndex(index))
    return false;
  std::array<const char*, kNameComponents> entries{};
  // Points into the caller's string without copying, so it is good only for this call. Empty text
  // still gives a non-null entry, unlike the parts left out.
  entries[index] = text.c_str();
  return device->SetStringArrayCapability(cap, entries.data(), kNameComponents,
                                          object.GetObjectId());
}

} // namespace velor::pluginhost

bool IPatient::Reset()
{
  IDevice* device = RootDevice(this);
  return device != nullptr && device->ResetObjectCapabilities(GetObjectId());
}

bool IPatient::SetPatientId(const std::string& text)
{
  IDevice* device = RootDevice(this);
  return device != nullptr && device->SetStringCapability(Cap::PatientId, text, GetObjectId());
}

bool IPatient::GetName(int32_t index, std::string& out)
{
  return velor::pluginhost::GetNameComponent(*this, Cap::PatientName, index, out);
}

bool IPatient::SetNamePart(int32_t index, const char* text)
{
  // The test comes first because building the std::string for SetName from a null pointer is
  // undefined.
  return text != nullptr && SetName(index, text);
}

bool IPatient::SetName(int32_t index, const std::string& text)
{
  return velor::pluginhost::SetNameComponent(*this, Cap::PatientName, index, text);
}

bool IPatient::SetBirthDate(uint16_t year, uint16_t month, uint16_t day)
{
  IDevice* device = RootDevice(this);
  // Each part is widened to 32 bits for the UI4 array, in the order year, month, day. No calendar
  // check is made here.
  uint32_t values[velor::acquisition::kBirthDateValueCount] = {year, month, day};
  return device != nullptr &&
         device->SetUI4ArrayCapability(Cap::PatientBirthDate, values, 3, GetObjectId());
}

bool IPatient::SetSex(uint32_t value)
{
  IDevice* device = RootDevice(this);
  return device != nullptr && device->SetUI4Capability(Cap::PatientSex, &value, GetObjectId());
}
