#pragma once

#include "foundations/core/MeyersSingleton.h"
#include "foundations/dicomwire/dictionary/DicomAttribute.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// The module's read-only table of DICOM attributes, built on first use from the tables of the
// module's form and kept until the module is unloaded. After construction nothing changes, so
// any number of threads may look up entries at once without a lock, and references into it stay
// valid for the module's lifetime. Unknown ids and tags give entry 0 ("Unknown", (FFFF,FFFF), UN).
class DicomDictionary : public VemraDental::MeyersSingleton<DicomDictionary>
{
public:
  // The entry of an id of the module's dictionary, or entry 0.
  static const DicomAttribute& GetAttribute(int32_t attributeId);
  // The entry of an exact tag (group << 16 | element) of the module's dictionary, or entry 0.
  // Repeating groups such as 6002 and group lengths of unlisted groups are not matched.
  static const DicomAttribute& GetAttributeByTag(uint32_t tag);

  // The id that the tag maps to, or 0.
  int32_t LookupId(uint32_t tag) const;
  // The entry of the id, or entry 0.
  const DicomAttribute& LookupAttribute(int32_t attributeId) const;

  // Adds a copy of the entry. False when the id is already held (nothing changes) or when the
  // tag is (the new id entry stays; the tag keeps mapping to the earlier id).
  bool AddAttribute(const DicomAttribute& attribute);

  std::size_t AttributeCount() const { return idMap_.size(); }
  std::size_t TagCount() const { return tagMap_.size(); }

protected:
  using TableFunction = bool (*)(DicomDictionary&);

  // Builds a dictionary from the given tables. A table that refuses an entry is an internal
  // error: it is traced, and debug builds stop there.
  explicit DicomDictionary(TableFunction fillTables);
  ~DicomDictionary() override;

private:
  friend class VemraDental::MeyersSingleton<DicomDictionary>;

  // The module's dictionary, built from the nine tables of its form.
  DicomDictionary();

  std::unordered_map<int32_t, DicomAttribute> idMap_;
  std::unordered_map<uint32_t, int32_t> tagMap_;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
