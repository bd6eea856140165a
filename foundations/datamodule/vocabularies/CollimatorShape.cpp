/*
 * Builds the collimator shape vocabulary from its row list; a value outside the table writes an
 * empty code and has an empty name.
 */
#include "foundations/datamodule/vocabularies/CollimatorShape.h"

namespace VemraDental::DataModule {

namespace CollimatorShape {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_COLLIMATOR_SHAPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace CollimatorShape

} // namespace VemraDental::DataModule
