#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"
#include "foundations/dicomwire/dictionary/ValueMultiplicity.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// A tag as the dictionary keys it: the group in the high 16 bits, the element in the low 16 bits.
constexpr uint32_t MakeDicomTag(uint16_t group, uint16_t element)
{
  return (static_cast<uint32_t>(group) << 16) | element;
}

// One dictionary entry, a value type that callers copy freely. Classes of the DICOM code derive
// from it and may override Reset, which assignment calls first.
class DicomAttribute
{
public:
  // A copy of entry 0 ("Unknown"); builds the dictionary if it does not exist yet.
  DicomAttribute();
  // A copy of the dictionary's entry of the id, or of entry 0 for an id it does not hold.
  explicit DicomAttribute(int32_t attributeId);
  DicomAttribute(int32_t attributeId, uint32_t tag, const char* attributeName,
                 ValueRepresentation::Enum valueRepresentation,
                 ValueMultiplicity::Enum valueMultiplicity, uint8_t retiredFlag);
  DicomAttribute(const DicomAttribute& other);
  virtual ~DicomAttribute();

  // Empties the name; the flag is not used here and every other field keeps its value.
  virtual void Reset(bool flag);

  // Runs Reset(true) through the virtual table, then copies the seven fields.
  DicomAttribute& operator=(const DicomAttribute& other);

  uint32_t Tag() const { return MakeDicomTag(group, element); }

  int32_t id;
  uint16_t group;
  uint16_t element;
  std::string name;
  ValueRepresentation::Enum vr;
  ValueMultiplicity::Enum vm;
  uint8_t retired;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
