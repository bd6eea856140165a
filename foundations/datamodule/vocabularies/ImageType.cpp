/*
 * Expands the image type row list into a constant table and defines the Vocabulary object that
 * makes it available to other code.
 */
#include "foundations/datamodule/vocabularies/ImageType.h"

namespace VemraDental::DataModule {

namespace ImageType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_IMAGE_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace ImageType

} // namespace VemraDental::DataModule
