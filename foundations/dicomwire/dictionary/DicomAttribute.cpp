/*
 * Builds attribute values either from explicit fields or by copying an entry out of the module's
 * dictionary, and assigns them in two steps: a virtual Reset, then a copy field by field. Copy
 * construction runs no Reset, so a derived override sees assignments but not copies.
 */
#include "foundations/dicomwire/dictionary/DicomAttribute.h"

#include "foundations/dicomwire/dictionary/DicomDictionary.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomAttribute::DicomAttribute() : DicomAttribute(DicomDictionary::GetAttribute(0))
{
}

DicomAttribute::DicomAttribute(int32_t attributeId)
    : DicomAttribute(DicomDictionary::GetAttribute(attributeId))
{
}

// A tag of 0x00100010 splits into group 0x0010 and element 0x0010. A null name becomes "", because
// std::string must not be built from a null pointer.
DicomAttribute::DicomAttribute(int32_t attributeId, uint32_t tag, const char* attributeName,
                               ValueRepresentation::Enum valueRepresentation,
                               ValueMultiplicity::Enum valueMultiplicity, uint8_t retiredFlag)
    : id(attributeId), group(static_cast<uint16_t>(tag >> 16)),
      element(static_cast<uint16_t>(tag & 0xFFFFu)), name(attributeName ? attributeName : ""),
      vr(valueRepresentation), vm(valueMultiplicity), retired(retiredFlag)
{
}

DicomAttribute::DicomAttribute(const DicomAttribute& other) = default;

DicomAttribute::~DicomAttribute() = default;

void DicomAttribute::Reset(bool /*flag*/)
{
  name.clear();
}

DicomAttribute& DicomAttribute::operator=(const DicomAttribute& other)
{
  // Reset empties the name first, so assigning an object to itself would lose it.
  if (this == &other) {
    return *this;
  }
  // Has to come before the copies: run after them, it would clear the name just taken over.
  Reset(true);
  id = other.id;
  group = other.group;
  element = other.element;
  name = other.name;
  vr = other.vr;
  vm = other.vm;
  retired = other.retired;
  return *this;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
