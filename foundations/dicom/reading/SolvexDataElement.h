// The element object of the own-parser back end: a dictionary entry bound to a parsed element
// (or, for an item element, to the item's data set), with the file's stream for Pixel Data.
#pragma once

#include "foundations/dicom/codec/DicomDataElement.h"
#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicom/reading/SolvexDataElementCodec.h"

#include <cstdint>

namespace VemraDental::DataModule {
class IDataStream;
}

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class SolvexDataElement : public DicomDataElement
{
public:
  // Bound to nothing: the dictionary entry 0.
  SolvexDataElement();
  // From a parsed element: its kind, tag, length, offset and VR (the dictionary's VR where the
  // file gave none or UN), the rest from the dictionary entry of the tag.
  explicit SolvexDataElement(DicomDataSetElement* parsed);
  // From a dictionary entry, bound to a parsed element or to an item's data set.
  SolvexDataElement(const DicomAttribute& attribute, DicomDataSetElement* parsed);
  SolvexDataElement(const DicomAttribute& attribute, DicomDataSet* item);
  ~SolvexDataElement() override;

  void Reset(bool flag) override;
  DicomDataElementCodec* GetCodec() override;
  const DicomDataElementCodec* GetCodec() const override;

  DicomDataSetElement* GetParsed() const { return parsed_; }
  DicomDataSet* GetItem() const { return item_; }

  // Where the pixel bytes are read from: the open file, its size, and whether its data set is
  // big endian (16-bit words then come back in machine order).
  void SetPixelSource(IDataStream* stream, uint64_t fileSize, bool bigEndian)
  {
    pixelStream_ = stream;
    fileSize_ = fileSize;
    bigEndian_ = bigEndian;
  }
  // Frames of the Pixel Data, for encapsulated data without an offset table.
  void SetFrameCount(uint32_t frames) { frameCount_ = frames; }
  uint32_t GetFrameCount() const { return frameCount_; }
  IDataStream* GetPixelStream() const { return pixelStream_; }
  uint64_t GetFileSize() const { return fileSize_; }
  bool IsBigEndian() const { return bigEndian_; }

private:
  void BindCodec();

  IDataStream* pixelStream_ = nullptr;
  uint64_t fileSize_ = 0;
  bool bigEndian_ = false;
  uint32_t frameCount_ = 1;
  DicomDataSetElement* parsed_ = nullptr;
  DicomDataSet* item_ = nullptr;
  SolvexDataElementCodec codec_;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
