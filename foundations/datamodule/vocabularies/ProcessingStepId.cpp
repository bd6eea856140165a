/*
 * Builds the constant table of processing steps and its Vocabulary, with -1 as the unknown number
 * because 0 is a real step.
 */
#include "foundations/datamodule/vocabularies/ProcessingStepId.h"

namespace ProcessingStepId {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PROCESSING_STEP_ID_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, -1, false, {}, velor::datamodule::OutsideCode::Raw, "", "Invalid ProcessingStepId",
    false};
} // namespace ProcessingStepId
