#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

// One element of an XML document, as the readers and writers of the system's documents see it.
// Wrappers handed out by an element belong to it and die with it; the XML tree is never touched
// by a wrapper's destruction.
class IXmlElement
{
public:
  // A new wrapper over a new element, not yet linked anywhere (see LinkChild).
  virtual IXmlElement* CreateChild(const std::string& name) = 0;
  virtual void SetAttribute(const std::string& name, int32_t value) = 0;
  virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
  // Appends the child's element as the last child; the tree owns it from then on.
  virtual void LinkChild(IXmlElement* child) = 0;
  // The first child element (previous null) or the one after previous; null at the end.
  virtual IXmlElement* NextChild(IXmlElement* previous) = 0;
  // The first child element named exactly name, or null.
  virtual IXmlElement* FindChild(const std::string& name) = 0;
  virtual std::string GetName() const = 0;
  // False when enabled is false; otherwise whether the attribute exists.
  virtual bool HasAttribute(const std::string& name, bool enabled) const = 0;
  // Clears value, then copies the attribute's text into it when it exists.
  virtual bool GetAttribute(const std::string& name, std::string& value) const = 0;
  // Replaces the first child node named exactly name by a copy of the replacement's element.
  virtual bool ReplaceChild(const std::string& name, IXmlElement* replacement) = 0;
  virtual ~IXmlElement() = default;
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
