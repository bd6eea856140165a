#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include "foundations/core/TraceLog.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryTables.h"

#include <cassert>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {
// Stands in for entry 0 should a dictionary lack it, so a lookup always has an entry to return.
const DicomAttribute& UnknownEntry()
{
  static const DicomAttribute unknown(0, MakeDicomTag(0xFFFF, 0xFFFF), "Unknown",
                                      ValueRepresentation::UN, ValueMultiplicity::_1, 1);
  return unknown;
}
} // namespace

DicomDictionary::DicomDictionary() : DicomDictionary(&InitDicomDictionary)
{
}

DicomDictionary::DicomDictionary(TableFunction fillTables)
{
  // Created before the dictionary, so it also outlives it at module exit.
  UnknownEntry();
  if (fillTables(*this)) {
    return;
  }
  // A partial dictionary would silently turn the missing attributes into entry 0.
  VX_TRACE(TraceLog::ERROR)
  ("DICOM dictionary incomplete: a table refused an attribute after %d entries",
   static_cast<int>(idMap_.size()));
  assert(false && "DICOM dictionary incomplete: a table refused an attribute");
}

DicomDictionary::~DicomDictionary() = default;

const DicomAttribute& DicomDictionary::GetAttribute(int32_t attributeId)
{
  return Instance().LookupAttribute(attributeId);
}

const DicomAttribute& DicomDictionary::GetAttributeByTag(uint32_t tag)
{
  const DicomDictionary& dictionary = Instance();
  return dictionary.LookupAttribute(dictionary.LookupId(tag));
}

int32_t DicomDictionary::LookupId(uint32_t tag) const
{
  const auto found = tagMap_.find(tag);
  return found == tagMap_.end() ? 0 : found->second;
}

const DicomAttribute& DicomDictionary::LookupAttribute(int32_t attributeId) const
{
  auto found = idMap_.find(attributeId);
  if (found != idMap_.end()) {
    return found->second;
  }
  found = idMap_.find(0);
  return found != idMap_.end() ? found->second : UnknownEntry();
}

bool DicomDictionary::AddAttribute(const DicomAttribute& attribute)
{
  if (!idMap_.try_emplace(attribute.id, attribute).second) {
    return false;
  }
  return tagMap_.try_emplace(attribute.Tag(), attribute.id).second;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
