/*
 * Builds the common frame for a new document, or loads an existing file and tells its kind from
 * the root element.
 */
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"

namespace VemraDental::DataModule::DataAdapterModule {

SolvexTiXmlDocument::SolvexTiXmlDocument(XmlDocumentType type)
{
  // LinkEndChild appends and takes ownership, so the order of these calls is the order in the
  // file, and XML requires the declaration to come first.
  LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  LinkEndChild(new TiXmlComment(XmlDocumentTypeDescription(type).c_str()));
  auto* root = new TiXmlElement(XmlElementNameText(XmlElementSolvex));
  LinkEndChild(root);
  root->SetAttribute(XmlAttributeNameText(XmlAttributeType), XmlDocumentTypeName(type));
  root->SetAttribute(XmlAttributeNameText(XmlAttributeVersion), XmlDocumentTypeVersion(type));
}

SolvexTiXmlDocument::SolvexTiXmlDocument(const std::string& path) : TiXmlDocument(path)
{
  // The base constructor only stores the path; this call does the reading and parsing.
  LoadFile(TIXML_DEFAULT_ENCODING);
}

std::string SolvexTiXmlDocument::ToString() const
{
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  Accept(&printer);
  return printer.Str();
}

XmlDocumentType SolvexTiXmlDocument::GetDocumentType() const
{
  const TiXmlElement* root = RootElement();
  if (!root || root->ValueStr() != XmlElementNameText(XmlElementSolvex))
    return XmlDocumentUnknown;
  // Attribute returns null when the root has no such attribute. The version is not looked at.
  const char* type = root->Attribute(XmlAttributeNameText(XmlAttributeType).c_str());
  return type ? XmlDocumentTypeFromName(type) : XmlDocumentUnknown;
}

} // namespace VemraDental::DataModule::DataAdapterModule
