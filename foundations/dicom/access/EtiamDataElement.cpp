#include "foundations/dicom/access/EtiamDataElement.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

EtiamDataElement::EtiamDataElement()
{
  codec_.Bind(this);
}

EtiamDataElement::EtiamDataElement(DCT_Node* node) : node_(node)
{
  codec_.Bind(this);
}

EtiamDataElement::EtiamDataElement(const DicomAttribute& attribute, DCT_Node* node,
                                   const MultiCharSetDataType& charSet)
    : DicomDataElement(attribute), node_(node)
{
  this->charSet = charSet;
  codec_.Bind(this);
}

EtiamDataElement::~EtiamDataElement() = default;

DicomDataElementCodec* EtiamDataElement::GetCodec()
{
  // The character set may have been changed since construction (the text puts do so).
  codec_.Bind(this);
  return &codec_;
}

const DicomDataElementCodec* EtiamDataElement::GetCodec() const
{
  return &codec_;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
