#pragma once

#include <cstdint>
#include <string>

#include "pluginhost/IDMObject.h"

// The host's interface to the plug-in's patient object. Name parts 0 to 4 are the five
// components of a DICOM person name: family, given, middle, prefix, suffix.
class IPatient : public IDMObject
{
public:
  virtual bool Reset();
  virtual bool SetPatientId(const std::string& text);
  virtual bool GetName(int32_t index, std::string& out);
  // False for a null text.
  virtual bool SetNamePart(int32_t index, const char* text);
  // Sends five entries of which only entry index is set, so one component changes.
  virtual bool SetName(int32_t index, const std::string& text);
  virtual bool SetBirthDate(uint16_t year, uint16_t month, uint16_t day);
  virtual bool SetSex(uint32_t value);
};

namespace velor::pluginhost {

// The person-name exchange the patient's name and the study's referring physician share.
bool GetNameComponent(IDMObject& object, int32_t cap, int32_t index, std::string& out);
bool SetNameComponent(IDMObject& object, int32_t cap, int32_t index, const std::string& text);

} // namespace velor::pluginhost
