/*
 * Joins a dictionary entry to a parsed element or an item's data set, so that one object carries
 * both. Each constructor binds the embedded codec to the new element, and GetCodec hands out that
 * same codec, so its pointer must not outlive the element.
 */
#include "foundations/dicom/reading/SolvexDataElement.h"

#include "foundations/dicomwire/dictionary/DicomDictionary.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

SolvexDataElement::SolvexDataElement()
{
  BindCodec();
}

SolvexDataElement::SolvexDataElement(DicomDataSetElement* parsed)
    : DicomDataElement(DicomDictionary::GetAttributeByTag(
          parsed == nullptr ? 0u : MakeDicomTag(parsed->group, parsed->element))),
      parsed_(parsed)
{
  // Comes before the null check, so an element built from null, which keeps the entry for tag 0,
  // still has its codec bound.
  BindCodec();
  if (parsed == nullptr)
    return;
  // Saved before the file's VR overwrites it: dictionary DS with file UN ends as DS.
  const ValueRepresentation::Enum dictionaryVr = vr;
  kind = static_cast<DicomDataElementKind>(parsed->kind);
  group = parsed->group;
  element = parsed->element;
  valueLength = parsed->length;
  fileOffset = parsed->offset;
  vr = static_cast<ValueRepresentation::Enum>(parsed->vr);
  if (vr == ValueRepresentation::Unknown || vr == ValueRepresentation::UN)
    vr = dictionaryVr;
}

// Unlike the constructor above, copies no tag, length or offset from the parsed element;
// dictionary US stays US even if the file says SS.
SolvexDataElement::SolvexDataElement(const DicomAttribute& attribute, DicomDataSetElement* parsed)
    : DicomDataElement(attribute), parsed_(parsed)
{
  BindCodec();
  // A value the dictionary leaves US or SS reads as the file says (explicit VR).
  if (parsed != nullptr && vr == ValueRepresentation::XS &&
      (parsed->vr == ValueRepresentation::US || parsed->vr == ValueRepresentation::SS))
    vr = static_cast<ValueRepresentation::Enum>(parsed->vr);
}

SolvexDataElement::SolvexDataElement(const DicomAttribute& attribute, DicomDataSet* item)
    : DicomDataElement(attribute), item_(item)
{
  BindCodec();
}

SolvexDataElement::~SolvexDataElement() = default;

void SolvexDataElement::Reset(bool flag)
{
  DicomDataElement::Reset(flag);
}

DicomDataElementCodec* SolvexDataElement::GetCodec()
{
  return &codec_;
}

const DicomDataElementCodec* SolvexDataElement::GetCodec() const
{
  return &codec_;
}

void SolvexDataElement::BindCodec()
{
  codec_.SetElement(this);
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
