// The steps of the image-processing chain.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

// Unknown is -1 because PREPROCESSING takes 0. A zero-initialized value is thus a valid step, so a
// variable that holds no step yet has to be set to Unknown explicitly.
#define VELOR_PROCESSING_STEP_ID_ROWS(X)                                                           \
  X(Unknown, -1, "", "Invalid ProcessingStepId")                                                   \
  X(PREPROCESSING, 0, "PREPROCESSING", "Pre-processing step")                                      \
  X(FILTERING, 1, "FILTERING", "Filtering step")                                                   \
  X(LUTJOBS, 2, "LUTJOBS", "LUT application step")                                                 \
  X(COLORS, 3, "COLORS", "Color application step")                                                 \
  X(SUBSAMPLING, 4, "SUBSAMPLING", "Sub-sampling step")                                            \
  X(BITREDUCTION, 5, "BITREDUCTION", "Bit-depth reduction step")                                   \
  X(LOGOOVERLAY, 6, "LOGOOVERLAY", "Logo addition in overlay step")

namespace ProcessingStepId {
enum Enum : int32_t
{
  VELOR_PROCESSING_STEP_ID_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ProcessingStepId

namespace VemraDental::DataModule {

// The enumeration lives in a global namespace, hence the leading :: on its names; it keeps them
// pointing there even if VemraDental::DataModule gains a ProcessingStepId of its own. The
// specialization has to be visible before any use that would instantiate CodedHolder for this
// type, so such code must include this header first.
template <>
struct CodedHolder<::ProcessingStepId::Enum>
    : velor::datamodule::VocabularyHolder<::ProcessingStepId::Enum, ::ProcessingStepId::Vocabulary,
                                          ::ProcessingStepId::Unknown, ::ProcessingStepId::Unknown>
{
};

} // namespace VemraDental::DataModule
