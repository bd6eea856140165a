#pragma once

#include "foundations/dicom/parser/DicomDataStreamCallback.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataSet;

// Builds a parsed data set from the parser's events during one parse. It owns nothing: the
// root data set belongs to the caller.
class DicomDataSetFillCallback : public DicomDataStreamCallback
{
public:
  // Empties the root's sequence and item stacks.
  explicit DicomDataSetFillCallback(DicomDataSet* root);

  bool OnElement(DicomDataSetElement& record, DicomDataStream& stream) override;
  // True when every sequence and item that was opened has ended: a parse that stops with one
  // open lost what the container still held.
  bool IsComplete() const;

private:
  DicomDataSet* root_;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
