#pragma once

#include <deque>
#include <memory>
#include <string>

#include "foundations/dataadapters/xml/IXmlElement.h"

class TiXmlElement;

namespace VemraDental::DataModule::DataAdapterModule {

// IXmlElement over a TinyXML element. An element of a tree belongs to its document. A new element
// made by a wrapper is its caller's until it is linked (LinkChild) or released (DiscardNode); one
// that is still neither when its wrapper dies is released then, so it never leaks. The wrappers
// this one hands out are owned by it and destroyed with it, the last one first.
class SolvexTiXmlElement : public XmlCodecModule::IXmlElement
{
public:
  // A wrapper over no element; point it at a document's root with SetElement.
  SolvexTiXmlElement() = default;
  // A wrapper over a new, unlinked element with that tag name.
  explicit SolvexTiXmlElement(const std::string& name);
  // A wrapper over an element of a tree, not owned.
  explicit SolvexTiXmlElement(TiXmlElement* element) : element_(element) {}
  ~SolvexTiXmlElement() override;

  SolvexTiXmlElement(const SolvexTiXmlElement&) = delete;
  SolvexTiXmlElement& operator=(const SolvexTiXmlElement&) = delete;

  void SetElement(TiXmlElement* element) { element_ = element; }
  TiXmlElement* Element() const { return element_; }

  IXmlElement* CreateChild(const std::string& name) override;
  void SetAttribute(const std::string& name, int32_t value) override;
  void SetAttribute(const std::string& name, const std::string& value) override;
  void LinkChild(IXmlElement* child) override;
  IXmlElement* NextChild(IXmlElement* previous) override;
  IXmlElement* FindChild(const std::string& name) override;
  std::string GetName() const override;
  bool HasAttribute(const std::string& name, bool enabled) const override;
  bool GetAttribute(const std::string& name, std::string& value) const override;
  bool ReplaceChild(const std::string& name, IXmlElement* replacement) override;

  // Deletes the element with everything below it: only for an element never linked.
  void DiscardNode();

private:
  IXmlElement* Adopt(TiXmlElement* element);

  TiXmlElement* element_ = nullptr;
  bool unlinked_ = false; // element_ was made here and belongs to no tree yet
  std::deque<std::unique_ptr<SolvexTiXmlElement>> children_;
};

} // namespace VemraDental::DataModule::DataAdapterModule
