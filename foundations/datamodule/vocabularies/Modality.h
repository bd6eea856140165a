// The DICOM Modality vocabulary; other code refers to these values by number.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

#include "foundations/datamodule/vocabularies/ModalityRows.inc"

namespace VemraDental::DataModule {

namespace Modality {
enum Enum : int32_t
{
  VELOR_MODALITY_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace Modality

VELOR_VOCABULARY_HOLDER(Modality);

// "Unknown Modality" for 0 and for values outside the table.
std::string ModalityDescription(Modality::Enum value);
// The codes DICOM has retired; value 0 counts as retired too.
bool IsRetiredModality(Modality::Enum value);

} // namespace VemraDental::DataModule
