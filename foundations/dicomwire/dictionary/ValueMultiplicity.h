#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace ValueMultiplicity {
// The plug-in form has no _9, so its later codes are one lower ("16" is 15 there).
enum Enum : int32_t
{
#define DICOM_VM(enumerator, minimum, maximum, text) enumerator,
#include "foundations/dicomwire/dictionary/ValueMultiplicity.inc"
#undef DICOM_VM
};
} // namespace ValueMultiplicity

// Minimum and maximum number of values; a maximum of -1 stands for n, -2 for 2n, -3 for 3n.
struct ValueMultiplicityInfo
{
  const char* enumerator;
  int32_t minimum;
  int32_t maximum;
  const char* text;
};

// The row of a code; a code outside the table gives the row of code 0 ("1").
const ValueMultiplicityInfo& ValueMultiplicityRow(int32_t code);

inline const char* ValueMultiplicityText(int32_t code)
{
  return ValueMultiplicityRow(code).text;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
