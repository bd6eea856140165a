/*
 * The calls are virtual but not pure, so a derived class such as StudyPlugin may override none of
 * them; each reports success only as a bool, and the getter hands its text back through out.
 */
#pragma once

#include <cstdint>
#include <string>

#include "pluginhost/IDMObject.h"

// The host's interface to the plug-in's study object.
class IStudy : public IDMObject
{
public:
  virtual bool Reset();
  virtual bool GetReferringPhysicianName(int32_t index, std::string& out);
  virtual bool SetReferringPhysicianNamePart(int32_t index, const char* text);
  virtual bool SetReferringPhysicianName(int32_t index, const std::string& text);
  virtual bool SetStudyDescription(const std::string& text);
  virtual bool SetAccessionNumber(const std::string& text);
  virtual bool SetStudyId(const std::string& text);
  virtual bool SetStudyInstanceUid(const std::string& text);
};
