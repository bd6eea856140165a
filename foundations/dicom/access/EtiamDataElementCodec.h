// The element codec of the back end over the DICOM access library: reads and writes one value of
// the data model out of or into one library node, both directions, pixel data and look-up-table
// data included. It is reached only through elements an adapter over the library made, after
// the library was bound.
#pragma once

#include "foundations/dicom/codec/DicomDataElementCodec.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class EtiamDataElement;

// The library numbers VRs its own way. Codes without a counterpart give the library's UN (29)
// and the system's "none" (0).
int32_t DicomVrToLibraryVr(int32_t dicomVr);
int32_t LibraryVrToDicomVr(int32_t libraryVr);

class EtiamDataElementCodec : public DicomDataElementCodec
{
public:
  EtiamDataElementCodec() = default;
  ~EtiamDataElementCodec() override;

  // Takes the element's character set and remembers the element.
  void Bind(EtiamDataElement* element);

#define DICOM_CODEC_VALUE(number, reader, type) DICOM_CODEC_ROW_TYPE(type) reader() const override;
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE
  std::string GetText() const override;

  DicomDataElementCodec& Set(const FrameContainerDataType::Frame& frame) override;
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  DicomDataElementCodec& Set(const DICOM_CODEC_ROW_TYPE(type) & value) override;
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

  // The conversions the readers and writers share. Without an element or a node they answer
  // false, 0 or nothing.

  // The node's value bytes (followed by a zero byte in the buffer); false without a value.
  bool ReadValueBytes(std::string& buffer) const;
  // Stores the bytes and gives the node the element's VR; false when the library refuses them.
  bool WriteValueBytes(const void* bytes, uint32_t length);
  // The same with the library's VR code given (byte blocks: OB, OW or UN).
  bool WriteValueBytesAs(const void* bytes, uint32_t length, int32_t libraryVr);
  // Text VRs: the value up to its first zero byte, pad characters trimmed for padded VRs.
  // Numbers stored as numbers: their decimal text, only on elements that carry their length.
  std::string ReadText() const;
  // Padded VRs get one pad character on odd lengths.
  bool WriteText(const std::string& text);
  int32_t ReadInt() const;
  bool WriteInt(int32_t value);
  double ReadDouble() const;
  bool WriteDouble(double value);

  // The element this codec reads and writes (the same as GetElement, typed).
  EtiamDataElement* GetEtiamElement() const
  {
    return etiamElement_;
  }

private:
  // Records a value the library refused, on the element's failure flag.
  void RecordWriteFailure();

  EtiamDataElement* etiamElement_ = nullptr;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
