#pragma once

#include "foundations/dicomwire/dictionary/ValueRepresentation.h"

#include <cstdint>
#include <string>

// The VR table shared by the parser, the codecs and the adapters, over the dictionary's VR codes
// (0 to 30). A code outside the table is treated as code 0.
namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

bool IsNumericVR(int32_t vr);
// The pad character is trimmed when the value is read as text.
bool IsPaddedVR(int32_t vr);
// Read as text: plain text or text under the Specific Character Set.
bool IsTextVR(int32_t vr);
// Text whose bytes depend on the Specific Character Set.
bool IsCharsetVR(int32_t vr);
// The pad character of a padded VR; 0 for the others.
char GetVRPadChar(int32_t vr);
// Bytes swapped together when the byte order changes; 1 for text and bytes.
uint32_t GetVRElementSize(int32_t vr);
// The separator of multiple values.
char MultiValueSeparator();
// The code whose two letters equal the text, tried once more with " \t\r\n" trimmed from both
// ends; 0 when none matches ("??" is 0 as well).
ValueRepresentation::Enum VRFromString(const std::string& text);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
