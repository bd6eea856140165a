#pragma once

#include "foundations/dicom/codec/DicomCodecValueTypes.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataElement;

// Converts one element's value to and from the value types of the data model. The base reads
// every type as its fresh (null) value and writes nothing, so a back end overrides only the
// conversions it supports; a conversion it leaves out is no error.
class DicomDataElementCodec
{
public:
  DicomDataElementCodec() = default;
  DicomDataElementCodec(const DicomDataElementCodec&) = delete;
  DicomDataElementCodec& operator=(const DicomDataElementCodec&) = delete;
  virtual ~DicomDataElementCodec();

  // Readers: the element's value converted to the type, a new value each time.
#define DICOM_CODEC_VALUE(number, reader, type) virtual DICOM_CODEC_ROW_TYPE(type) reader() const;
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE
  // The element's value as plain text (read only).
  virtual std::string GetText() const;

  // Writers: store the value into the element; the codec comes back for chaining.
  virtual DicomDataElementCodec& Set(const FrameContainerDataType::Frame& frame);
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  virtual DicomDataElementCodec& Set(const DICOM_CODEC_ROW_TYPE(type) & value);
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

  // The element this codec converts; set by the element that owns the codec.
  DicomDataElement* GetElement() const
  {
    return element_;
  }
  void SetElement(DicomDataElement* element)
  {
    element_ = element;
  }

  // The character set with which text values are decoded and encoded.
  const MultiCharSetDataType& GetCharSet() const
  {
    return charSet_;
  }
  void SetCharSet(const MultiCharSetDataType& charSet)
  {
    charSet_ = charSet;
  }

protected:
  MultiCharSetDataType charSet_{CharSet::Enum(1)};
  DicomDataElement* element_ = nullptr;
};

// The reader of a value type, so that generic code can read a row member of any type:
// ReadCodecValue<T>(codec).
template <typename T>
struct DicomCodecReader;
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  template <>                                                                                      \
  struct DicomCodecReader<DICOM_CODEC_ROW_TYPE(type)>                                              \
  {                                                                                                \
    static constexpr auto method = &DicomDataElementCodec::reader;                                 \
  };
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE
template <>
struct DicomCodecReader<std::string>
{
  static constexpr auto method = &DicomDataElementCodec::GetText;
};

template <typename T>
T ReadCodecValue(const DicomDataElementCodec& codec)
{
  return (codec.*DicomCodecReader<T>::method)();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
