// The own parser's element codec: it converts the raw bytes that the parser kept for an element
// into the value types of the data model, and reads Pixel Data one frame at a time from the open
// file. It writes nothing: the own back end is read only.
#pragma once

#include "foundations/dicom/codec/DicomDataElementCodec.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class SolvexDataElement;

class SolvexDataElementCodec : public DicomDataElementCodec
{
public:
  SolvexDataElementCodec() = default;

#define DICOM_CODEC_VALUE(number, reader, type) DICOM_CODEC_ROW_TYPE(type) reader() const override;
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE
  std::string GetText() const override;

  // The first number of a numeric element (0 for other VRs).
  double FirstDouble() const;
  int32_t FirstInt() const;

private:
  const SolvexDataElement* Element() const;
  // The raw value bytes the parser kept (none for an element bound to nothing).
  const uint8_t* Bytes() const;
  uint32_t ByteCount() const;
  int32_t Vr() const;
  bool MultiValued() const;
  // The value as text without its trailing zero bytes, trimmed of the VR's pad character.
  std::string TrimmedText(bool leading) const;

  template <typename T>
  T Read() const;
  template <typename T>
  T ReadDoubles() const;
  template <typename T>
  T ReadInts(bool asUnsigned) const;
  PointerDataType ReadPointer() const;
  PointerDataType ReadPixelFrame() const;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
