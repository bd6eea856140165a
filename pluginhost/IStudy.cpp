/*
 * Sends study data to the plug-in through the root device, under the study's own object id. Plain
 * texts go through one local helper, while the referring physician's name uses the part-by-part
 * exchange defined with the patient. Without a device each setter gives false.
 */
#include "pluginhost/IStudy.h"

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/IDevice.h"
#include "pluginhost/IPatient.h"

using namespace velor::pluginhost;

namespace Cap = velor::acquisition::Capability;

namespace {

bool SetText(IDMObject& object, int32_t cap, const std::string& text)
{
  IDevice* device = RootDevice(&object);
  return device != nullptr && device->SetStringCapability(cap, text, object.GetObjectId());
}

} // namespace

bool IStudy::Reset()
{
  IDevice* device = RootDevice(this);
  return device != nullptr && device->ResetObjectCapabilities(GetObjectId());
}

bool IStudy::GetReferringPhysicianName(int32_t index, std::string& out)
{
  // The shared function rejects an index outside the name parts and leaves out unchanged on
  // failure.
  return velor::pluginhost::GetNameComponent(*this, Cap::ReferringPhysicianName, index, out);
}

bool IStudy::SetReferringPhysicianNamePart(int32_t index, const char* text)
{
  // Null is refused before it can be converted to std::string; an empty text is passed on.
  return text != nullptr && SetReferringPhysicianName(index, text);
}

bool IStudy::SetReferringPhysicianName(int32_t index, const std::string& text)
{
  return velor::pluginhost::SetNameComponent(*this, Cap::ReferringPhysicianName, index, text);
}

bool IStudy::SetStudyDescription(const std::string& text)
{
  return SetText(*this, Cap::StudyDescription, text);
}

bool IStudy::SetAccessionNumber(const std::string& text)
{
  return SetText(*this, Cap::AccessionNumber, text);
}

bool IStudy::SetStudyId(const std::string& text)
{
  return SetText(*this, Cap::StudyId, text);
}

bool IStudy::SetStudyInstanceUid(const std::string& text)
{
  return SetText(*this, Cap::StudyInstanceUid, text);
}
