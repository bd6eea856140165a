#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// The keyword of an attribute id of this module's form (the name of its AttributeId constant);
// "Unknown" for id 0 and for any id outside the dictionary.
const char* AttributeKeyword(int32_t id);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
