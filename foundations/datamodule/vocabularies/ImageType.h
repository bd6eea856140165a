// Image Type defined terms (a multi-valued attribute).
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

#include "foundations/datamodule/vocabularies/ImageTypeRows.inc"

namespace VemraDental::DataModule {

namespace ImageType {
enum Enum : int32_t
{
  VELOR_IMAGE_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ImageType

VELOR_VOCABULARY_HOLDER(ImageType);

} // namespace VemraDental::DataModule
