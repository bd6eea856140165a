/*
 * Turns field keys into ids and ids back into keys through one table, built on first use from
 * VX_XML_FIELD_IDS and kept until the program ends.
 */
#include "foundations/dataadapters/xml/XmlFieldId.h"

#include <vector>

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule {

namespace {

struct FieldEntry
{
  int32_t element;
  std::string key;
};

const std::vector<FieldEntry>& Fields()
{
  // An entry's index is its id: entry 0 belongs to XmlFieldUnknown and the macro adds the rest in
  // enum order.
  static const std::vector<FieldEntry> fields = {{XmlElementUnknown, ToLowerCopy("Unknown")},
#define VX_XML_FIELD_ENTRY(name, element, key) {XmlElement##element, ToLowerCopy(key)},
                                                 VX_XML_FIELD_IDS(VX_XML_FIELD_ENTRY)
#undef VX_XML_FIELD_ENTRY
  };
  return fields;
}

} // namespace

XmlFieldId XmlFieldIdFromName(int32_t elementId, const std::string& name)
{
  const std::string lowered = ToLowerCopy(name);
  const auto& fields = Fields();
  for (size_t id = 1; id < fields.size(); ++id) {
    // Both tests are needed: "guid" is 1 under Transfer but 14 under DicomServer.
    if (fields[id].element == elementId && fields[id].key == lowered)
      return static_cast<XmlFieldId>(id);
  }
  return XmlFieldUnknown;
}

std::string XmlFieldNameFromId(int32_t id)
{
  const auto& fields = Fields();
  if (id < 1 || id >= static_cast<int32_t>(fields.size()))
    return fields[0].key;
  return fields[static_cast<size_t>(id)].key;
}

} // namespace VemraDental::DataModule::DataAdapterModule
