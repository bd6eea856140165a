// The element of the back end over the DICOM access library: a dictionary entry, the library node
// it stands for (none for the end markers of an element walk) and its codec.
#pragma once

#include "foundations/dicom/access/EtiamDataElementCodec.h"
#include "foundations/dicom/codec/DicomDataElement.h"

#include <string>

class DCT_Node;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class EtiamDataElement : public DicomDataElement
{
public:
  // Entry 0, no node.
  EtiamDataElement();
  // Entry 0 over a node (an item or a data set).
  explicit EtiamDataElement(DCT_Node* node);
  // The entry's fields over a node, with the character set for text.
  EtiamDataElement(const DicomAttribute& attribute, DCT_Node* node,
                   const MultiCharSetDataType& charSet);
  EtiamDataElement(const EtiamDataElement&) = delete;
  EtiamDataElement& operator=(const EtiamDataElement&) = delete;
  ~EtiamDataElement() override;

  DicomDataElementCodec* GetCodec() override;
  const DicomDataElementCodec* GetCodec() const override;

  DCT_Node* GetNode() const { return node_; }

  // The file encapsulated frames are read from (Pixel Data elements of an open file).
  std::string filePath;
  // Where a failed write is recorded, so that a data set missing a value is never saved; none
  // for elements that are only read.
  bool* writeFailure = nullptr;

private:
  EtiamDataElementCodec codec_;
  DCT_Node* node_ = nullptr;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
