#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataSetElement;
class DicomDataStream;

// Receives the parser's events. The record is valid only during the call; the receiver may take
// its value buffer. A false result stops the parse.
class DicomDataStreamCallback
{
public:
  virtual ~DicomDataStreamCallback() = default;
  virtual bool OnElement(DicomDataSetElement& record, DicomDataStream& stream) = 0;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
