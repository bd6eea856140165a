/*
 * Translates document types, element ids and attribute ids to their XML text, and document type
 * and element names back to codes. Document types index one constant table, while element and
 * attribute ids are positions in lists generated from the vocabulary macros. Names are lowercased
 * on output and before comparison, so reverse lookups ignore case. Code 0 doubles as the answer
 * for a name that is not found.
 */
#include "foundations/dataadapters/xml/XmlVocabulary.h"

#include <map>
#include <vector>

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule {

namespace {

struct DocumentKind
{
  const char* typeName;
  const char* version;
  const char* description;
};

// Row position is the numeric XmlDocumentType value, so rows must stay in enum order, with the
// fallback first.
constexpr DocumentKind kDocumentKinds[] = {
    {"Unknown", "0.0", "Unknown Solvex XML document type"},
    {"Acquisition", "1.0", "Acquisition SDK"},
    {"DicomStore", "1.0", "DICOM Store Request"},
    {"FileCopy", "1.0", "File Copy Request"},
    {"DicomServers", "1.0", "DICOM Server database"},
    {"FileRepositories", "1.0", "File Repository database"},
    {"ProcedureAcquisitionMapping", "1.0", "Procedure Acquisition Mapping configuration file"},
    {"StandardAnnotations", "1.0", "Simple annotations associated to an image"},
    {"Processings2D", "1.0", "2D image processings to be applied to an image"},
};
constexpr int32_t kDocumentKindCount = sizeof kDocumentKinds / sizeof kDocumentKinds[0];

const DocumentKind& KindOf(XmlDocumentType type)
{
  const int32_t code = static_cast<int32_t>(type);
  // Codes outside the table use row 0: with nine rows, 8 is the last valid code, and 9 or -1 gives
  // "Unknown".
  return kDocumentKinds[code >= 0 && code < kDocumentKindCount ? code : 0];
}

std::vector<std::string> LowerCaseList(std::initializer_list<const char*> names)
{
  std::vector<std::string> list;
  for (const char* name : names)
    list.push_back(ToLowerCopy(name));
  return list;
}

const std::vector<std::string>& ElementNames()
{
// Turns each vocabulary entry into a quoted string and a comma. AttributeNames uses it too and
// then undefines it, so that function must stay after this one.
#define VX_XML_NAME_TEXT(name) #name,
  static const std::vector<std::string> names =
      LowerCaseList({VX_XML_ELEMENT_NAMES(VX_XML_NAME_TEXT)});
  return names;
}

const std::vector<std::string>& AttributeNames()
{
  static const std::vector<std::string> names =
      LowerCaseList({VX_XML_ATTRIBUTE_NAMES(VX_XML_NAME_TEXT)});
  return names;
#undef VX_XML_NAME_TEXT
}

} // namespace

std::string XmlDocumentTypeName(XmlDocumentType type)
{
  return ToLowerCopy(KindOf(type).typeName);
}

XmlDocumentType XmlDocumentTypeFromName(const std::string& name)
{
  const std::string lowered = ToLowerCopy(name);
  for (int32_t code = 0; code < kDocumentKindCount; ++code) {
    // "DICOMSTORE" matches the row at index 2 and returns the enum value 2.
    if (ToLowerCopy(kDocumentKinds[code].typeName) == lowered)
      return static_cast<XmlDocumentType>(code);
  }
  return XmlDocumentUnknown;
}

std::string XmlDocumentTypeVersion(XmlDocumentType type)
{
  return KindOf(type).version;
}

std::string XmlDocumentTypeDescription(XmlDocumentType type)
{
  return KindOf(type).description;
}

const std::string& XmlElementNameText(int32_t id)
{
  return NameList::AtOrDefault(ElementNames(), id, 0);
}

int32_t XmlElementIdFromName(const std::string& name)
{
  static const std::map<std::string, int32_t> ids = [] {
    std::map<std::string, int32_t> map;
    const std::vector<std::string>& names = ElementNames();
    // emplace keeps the first entry, so if two names differ only in case, the lower id wins.
    for (int32_t id = 0; id < static_cast<int32_t>(names.size()); ++id)
      map.emplace(names[id], id);
    return map;
  }();
  const auto found = ids.find(ToLowerCopy(name));
  return found == ids.end() ? 0 : found->second;
}

const std::string& XmlAttributeNameText(int32_t id)
{
  return NameList::AtOrDefault(AttributeNames(), id, 0);
}

} // namespace VemraDental::DataModule::DataAdapterModule
