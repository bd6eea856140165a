/*
 * Builds an element from the default or a given dictionary attribute and resets only that
 * attribute part; position, length and frame fields keep their values through Reset.
 */
#include "foundations/dicom/codec/DicomDataElement.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataElement::DicomDataElement() = default;

DicomDataElement::DicomDataElement(const DicomAttribute& attribute) : DicomAttribute(attribute)
{
}

DicomDataElement::~DicomDataElement() = default;

void DicomDataElement::Reset(bool flag)
{
  if (flag)
    DicomAttribute::Reset(flag);
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
