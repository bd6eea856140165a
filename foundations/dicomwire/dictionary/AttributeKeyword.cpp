#include "foundations/dicomwire/dictionary/AttributeKeyword.h"

#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

#include <iterator>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {
// Indexed by id: the rows come in id order without gaps.
constexpr const char* keywords[] = {
#define DICOM_ATTRIBUTE(id, group, element, name, vr, vm, retired, keyword) #keyword,
#include "foundations/dicomwire/dictionary/DicomDictionaryRows.inc"
#undef DICOM_ATTRIBUTE
};
static_assert(std::size(keywords) == DictionaryEntryCount);
} // namespace

const char* AttributeKeyword(int32_t id)
{
  if (id < 0 || id >= DictionaryEntryCount) {
    return keywords[0];
  }
  return keywords[id];
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
