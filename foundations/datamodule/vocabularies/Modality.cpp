/*
 * Builds the modality table from the shared row list and answers two questions about a value: its
 * description, through the holder, and whether its code is retired.
 */
#include "foundations/datamodule/vocabularies/Modality.h"

namespace VemraDental::DataModule {

namespace Modality {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_MODALITY_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Raw, "", "Unknown Modality", false};
} // namespace Modality

std::string ModalityDescription(Modality::Enum value)
{
  return CodedHolder<Modality::Enum>::Name(value);
}

bool IsRetiredModality(Modality::Enum value)
{
// Uses the fifth column of the rows. Each row becomes one case, so the switch follows the list,
// and two rows with the same number would not compile.
#define VELOR_MODALITY_RETIRED(name, number, code, text, retired)                                  \
  case Modality::name:                                                                             \
    return retired;
  switch (value) {
    VELOR_MODALITY_ROWS(VELOR_MODALITY_RETIRED)
  }
#undef VELOR_MODALITY_RETIRED
  // Reached only by numbers without a row, which therefore count as retired.
  return true;
}

} // namespace VemraDental::DataModule
