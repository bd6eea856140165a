/*
 * Expands the multiplicity list into rows that a code indexes directly. The enum is generated from
 * the same list, so an enumerator's value is also its row's position, and a line inserted there
 * shifts both together.
 */
#include "foundations/dicomwire/dictionary/ValueMultiplicity.h"

#include <iterator>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {
constexpr ValueMultiplicityInfo rows[] = {
#define DICOM_VM(enumerator, minimum, maximum, text) {#enumerator, minimum, maximum, text},
#include "foundations/dicomwire/dictionary/ValueMultiplicity.inc"
#undef DICOM_VM
};
} // namespace

const ValueMultiplicityInfo& ValueMultiplicityRow(int32_t code)
{
  if (code < 0 || code >= static_cast<int32_t>(std::size(rows))) {
    return rows[0];
  }
  return rows[code];
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
