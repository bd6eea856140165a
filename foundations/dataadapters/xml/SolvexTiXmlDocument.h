#pragma once

#include <string>

#include <tinyxml.h>

#include "foundations/dataadapters/xml/XmlVocabulary.h"

namespace VemraDental::DataModule::DataAdapterModule {

// A TinyXML document of the system's own formats. Made for a kind, it starts with the frame: the
// declaration (1.0, UTF-8, standalone), a comment with the kind's description and the root
// element "solvex" with its "type" and "version" attributes.
class SolvexTiXmlDocument : public TiXmlDocument
{
public:
  explicit SolvexTiXmlDocument(XmlDocumentType type);
  // Loads the file at once, its encoding detected; no frame is added. Error() tells the outcome.
  explicit SolvexTiXmlDocument(const std::string& path);

  // The whole document printed with four spaces of indent per level and "\n" line breaks.
  std::string ToString() const;
  // The kind of a loaded document: the "type" attribute of a root element named "solvex", in any
  // case; 0 for any other root or none.
  XmlDocumentType GetDocumentType() const;
};

} // namespace VemraDental::DataModule::DataAdapterModule
