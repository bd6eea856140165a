/*
 * Wraps TinyXML elements and keeps track of who must delete them. Wrappers that a method hands out
 * are stored in children_ and live as long as the wrapper that made them, so callers never delete
 * them. A new element starts out unlinked and owned by its wrapper; LinkChild passes it to a tree,
 * after which the wrapper only points at it.
 */
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"

#include <tinyxml.h>

namespace VemraDental::DataModule::DataAdapterModule {

namespace {

TiXmlElement* ElementOf(XmlCodecModule::IXmlElement* wrapper)
{
  // A null wrapper and another implementation of IXmlElement both end up as null here.
  auto* element = dynamic_cast<SolvexTiXmlElement*>(wrapper);
  return element ? element->Element() : nullptr;
}

} // namespace

SolvexTiXmlElement::SolvexTiXmlElement(const std::string& name)
    : element_(new TiXmlElement(name)), unlinked_(true)
{
}

SolvexTiXmlElement::~SolvexTiXmlElement()
{
  // Popping from the back gives the last-first order, which the deque's own destructor does not
  // promise.
  while (!children_.empty())
    children_.pop_back();
  DiscardNode();
}

XmlCodecModule::IXmlElement* SolvexTiXmlElement::Adopt(TiXmlElement* element)
{
  // A null element gets no wrapper, so the end of a search reaches the caller as a null pointer.
  if (!element)
    return nullptr;
  children_.push_back(std::make_unique<SolvexTiXmlElement>(element));
  return children_.back().get();
}

XmlCodecModule::IXmlElement* SolvexTiXmlElement::CreateChild(const std::string& name)
{
  // The new element is not in the tree yet; without a later LinkChild it is deleted with its
  // wrapper and never saved.
  children_.push_back(std::make_unique<SolvexTiXmlElement>(name));
  return children_.back().get();
}

void SolvexTiXmlElement::SetAttribute(const std::string& name, int32_t value)
{
  if (element_)
    element_->SetAttribute(name, value);
}

void SolvexTiXmlElement::SetAttribute(const std::string& name, const std::string& value)
{
  if (element_)
    element_->SetAttribute(name, value);
}

void SolvexTiXmlElement::LinkChild(XmlCodecModule::IXmlElement* child)
{
  auto* wrapper = dynamic_cast<SolvexTiXmlElement*>(child);
  // The unlinked_ test refuses an element that already has a parent, which would otherwise end up
  // with two owners. The last test keeps an element from being linked under itself.
  if (!element_ || !wrapper || !wrapper->unlinked_ || wrapper->element_ == element_)
    return;
  element_->LinkEndChild(wrapper->element_);
  wrapper->unlinked_ = false;
}

XmlCodecModule::IXmlElement* SolvexTiXmlElement::NextChild(XmlCodecModule::IXmlElement* previous)
{
  if (!element_)
    return nullptr;
  if (!previous)
    return Adopt(element_->FirstChildElement());
  // The step starts from the previous element itself, so it must still exist. Every step adds a
  // wrapper: walking three children stores three, and the fourth call returns null and stores
  // none.
  TiXmlElement* previousElement = ElementOf(previous);
  return previousElement ? Adopt(previousElement->NextSiblingElement()) : nullptr;
}

XmlCodecModule::IXmlElement* SolvexTiXmlElement::FindChild(const std::string& name)
{
  if (!element_)
    return nullptr;
  return Adopt(element_->FirstChildElement(name));
}

std::string SolvexTiXmlElement::GetName() const
{
  return element_ ? element_->ValueStr() : std::string();
}

bool SolvexTiXmlElement::HasAttribute(const std::string& name, bool enabled) const
{
  return enabled && element_ && element_->Attribute(name.c_str()) != nullptr;
}

bool SolvexTiXmlElement::GetAttribute(const std::string& name, std::string& value) const
{
  // Clearing first means a missing attribute gives an empty value and false, while a present but
  // empty one gives an empty value and true.
  value.clear();
  const char* text = element_ ? element_->Attribute(name.c_str()) : nullptr;
  if (!text)
    return false;
  value = text;
  return true;
}

bool SolvexTiXmlElement::ReplaceChild(const std::string& name,
                                      XmlCodecModule::IXmlElement* replacement)
{
  TiXmlElement* replacementElement = ElementOf(replacement);
  if (!element_ || !replacementElement)
    return false;
  TiXmlNode* replaced = element_->FirstChild(name);
  // TinyXML inserts a copy and deletes the old node. The replacement wrapper keeps its own
  // element, so later changes to it do not reach the tree, and wrappers of the replaced element
  // must not be used again.
  return replaced && element_->ReplaceChild(replaced, *replacementElement) != nullptr;
}

void SolvexTiXmlElement::DiscardNode()
{
  // An element of a tree is its document's to delete.
  if (!unlinked_)
    return;
  element_->Clear();
  delete element_;
  // With the pointer null and the flag down, a second call, such as the destructor's after an
  // explicit release, does nothing.
  element_ = nullptr;
  unlinked_ = false;
}

} // namespace VemraDental::DataModule::DataAdapterModule
