#pragma once

#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/dicom/codec/DicomDataElementKind.h"
#include "foundations/dicomwire/dictionary/DicomAttribute.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataElementCodec;

// One element of a file as a back end hands it to the adapters: the dictionary entry of its
// attribute plus where it sits in its file. A back end's element owns its codec; the adapter
// makes an element for one read or write and deletes it.
class DicomDataElement : public DicomAttribute
{
public:
  // The dictionary's entry 0 ("Unknown").
  DicomDataElement();
  explicit DicomDataElement(const DicomAttribute& attribute);
  ~DicomDataElement() override;

  // Empties the name when the flag is set, as the dictionary entry does.
  void Reset(bool flag) override;

  // The element's codec, bound to this element.
  virtual DicomDataElementCodec* GetCodec() = 0;
  virtual const DicomDataElementCodec* GetCodec() const = 0;

  uint32_t valueLength = 0; // 0 when unknown
  int32_t fileOffset = -1;  // position of the element in its file; -1 when unknown
  int32_t itemCount = 0;    // items of a sequence, else 0
  int32_t frameNumber = 0;  // 0-based frame to read from Pixel Data, set by the caller
  int32_t frameLength = 0;  // bytes of one frame, set by the caller before reading Pixel Data
  // Set by the codec that reads a frame of encapsulated Pixel Data when the fragments are there
  // but their offset table or their streams' markers do not make the frame asked for.
  mutable bool frameNotLocated = false;
  MultiCharSetDataType charSet{CharSet::Enum(1)};
  DicomDataElementKind kind = DicomElementKindElement;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
