#pragma once

#include "foundations/datamodule/blocks/SmartBuffer.h"
#include "foundations/dicom/codec/DicomDataElementKind.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstddef>
#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// One element as the parser reports it and as a parsed data set keeps it: where it stands in
// the stream, its tag, VR and length, and its value bytes (absent for sequences, for the pixel
// and overlay data the parser skips, and for undefined lengths).
class DicomDataSetElement
{
public:
  // The value buffer starts with the given size (0 everywhere here).
  explicit DicomDataSetElement(size_t bufferSize = 0);
  // Only one element may own a value block: elements are not copied, they take over a record.
  DicomDataSetElement(const DicomDataSetElement&) = delete;
  DicomDataSetElement& operator=(const DicomDataSetElement&) = delete;
  virtual ~DicomDataSetElement();

  // Takes every field of the record and its value block; the record keeps its fields and is
  // left with an empty buffer.
  void TakeFrom(DicomDataSetElement& record);

  // The fields as construction sets them; the buffer is emptied and keeps its block.
  void Clear();

  uint32_t Tag() const { return (static_cast<uint32_t>(group) << 16) | element; }
  // The value bytes; a zero 32-bit terminator always follows them.
  const uint8_t* GetValue() const { return value.GetData(); }
  size_t GetValueSize() const { return value.GetSize(); }

  DicomDataElementKind kind = DicomElementKindElement;
  int32_t offset = -1; // stream position of the tag
  uint16_t group = 0;
  uint16_t element = 0;
  int32_t vr = 0;             // the VR code of the dictionary (0 to 30)
  int32_t valuePosition = -1; // stream position of the first value byte
  uint32_t length = 0;        // 0xFFFFFFFF: undefined
  SmartBuffer value;
  bool fragment = false; // an item or delimiter of encapsulated pixel data
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
