#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace ValueRepresentation {
// Code 0 is Unknown; XS, OX and SW stand for attributes that take one of several representations.
enum Enum : int32_t
{
#define DICOM_VR(enumerator, letters, description) enumerator,
#include "foundations/dicomwire/dictionary/ValueRepresentation.inc"
#undef DICOM_VR
};
} // namespace ValueRepresentation

struct ValueRepresentationInfo
{
  const char* enumerator;
  const char* letters;
  const char* description;
};

// The row of a code; a code outside the table gives the row of code 0.
const ValueRepresentationInfo& ValueRepresentationRow(int32_t code);

// The two letters of a code ("??" for code 0 and any code outside the table).
inline const char* ValueRepresentationLetters(int32_t code)
{
  return ValueRepresentationRow(code).letters;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
