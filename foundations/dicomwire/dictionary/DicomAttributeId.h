#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace AttributeId {
// Attribute ids of this module's form, named by keyword: AttributeId::PatientsName is 199.
// The private ids differ between the forms, and a private attribute that a form lacks has no
// name there, so code that uses it does not compile in that form.
enum Enum : int32_t
{
#define DICOM_ATTRIBUTE(id, group, element, name, vr, vm, retired, keyword) keyword = id,
#include "foundations/dicomwire/dictionary/DicomDictionaryRows.inc"
#undef DICOM_ATTRIBUTE
};
} // namespace AttributeId

// Number of entries of this module's form, entry 0 included; ids run from 0 to one less.
#if defined(VELOR_DICOM_PLUGIN_FORM)
inline constexpr int32_t DictionaryEntryCount = 2143;
#else
inline constexpr int32_t DictionaryEntryCount = 2146;
#endif
static_assert(AttributeId::Ilmo_HolderPosition == DictionaryEntryCount - 1);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
