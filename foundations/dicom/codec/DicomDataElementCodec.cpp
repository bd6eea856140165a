/*
 * Supplies the codec's do-nothing defaults: a reader returns a fresh value, and a writer ignores
 * its argument and returns the codec. The shared row list is expanded twice, first into readers
 * and then into Set overloads, so a back end inherits a body for each row it does not override.
 */
#include "foundations/dicom/codec/DicomDataElementCodec.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataElementCodec::~DicomDataElementCodec() = default;

// The header declares from the same rows, so a new row gains its declaration and both bodies
// together.
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  DICOM_CODEC_ROW_TYPE(type) DicomDataElementCodec::reader() const                                 \
  {                                                                                                \
    return velor::dicom::DefaultCodecValue<DICOM_CODEC_ROW_TYPE(type)>();                          \
  }
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

std::string DicomDataElementCodec::GetText() const
{
  return std::string();
}

DicomDataElementCodec& DicomDataElementCodec::Set(const FrameContainerDataType::Frame&)
{
  return *this;
}

#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  DicomDataElementCodec& DicomDataElementCodec::Set(const DICOM_CODEC_ROW_TYPE(type)&)             \
  {                                                                                                \
    return *this;                                                                                  \
  }
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
