/*
 * Turns the representation list into an array indexed by code. The enum expands the same list in
 * the same order, which keeps codes and rows in step; row 0 also answers for codes out of range.
 */
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"

#include <iterator>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {
constexpr ValueRepresentationInfo rows[] = {
#define DICOM_VR(enumerator, letters, description) {#enumerator, letters, description},
#include "foundations/dicomwire/dictionary/ValueRepresentation.inc"
#undef DICOM_VR
};
} // namespace

const ValueRepresentationInfo& ValueRepresentationRow(int32_t code)
{
  if (code < 0 || code >= static_cast<int32_t>(std::size(rows))) {
    return rows[0];
  }
  return rows[code];
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
