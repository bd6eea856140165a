/*
 * Builds the constant lookup tables behind the image, series and equipment enumerations. In each
 * namespace the header's row list is expanded a second time, here into an array, and a Vocabulary
 * object is set up over that array with its settings for values outside it. The enumerators come
 * from the same lists, so a row added in the header reaches both the enumeration and its table
 * without an edit here. Callers work on these objects through the holders at the end of the
 * header, and the data is constant.
 */
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {

namespace Laterality {
namespace {
// The unnamed namespace keeps Rows private to this source file and lets every vocabulary here use
// the same array name. The expansion gives five rows, from Unknown (0, empty code) to B (4).
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_LATERALITY_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// constinit makes the compiler reject an initializer that would have to run at start-up, so static
// objects in other source files can use the vocabulary whatever the initialization order. The 0
// repeats the number of the Unknown row and has to change with it. The extern declaration in the
// header gives the object external linkage; a const object at namespace scope would otherwise be
// local to this file.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace Laterality

namespace VOILUTFunction {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_VOILUT_FUNCTION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// "Unknown Function" repeats the name in the Unknown row, so a change of wording has to be made in
// both places.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown Function", false};
} // namespace VOILUTFunction

namespace ModalityLUTType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_MODALITY_LUT_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// The one vocabulary in this file with a fixed outside code. "UN" is not a code of the table: the
// table's own "US" (3) means Unspecified and is a known value.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Fixed, "UN", "Unknown Identifier", false};
} // namespace ModalityLUTType

namespace DetectorType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_DETECTOR_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace DetectorType

namespace PixelPresentation {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_PRESENTATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PixelPresentation

namespace VolumetricProperties {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_VOLUMETRIC_PROPERTIES_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace VolumetricProperties

namespace VolumeBasedCalculationTechnique {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_VOLUME_BASED_CALCULATION_TECHNIQUE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace VolumeBasedCalculationTechnique

namespace AlgorithmType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_ALGORITHM_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace AlgorithmType

namespace ViewPosition {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_VIEW_POSITION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace ViewPosition

namespace PresentationLUTShape {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PRESENTATION_LUT_SHAPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PresentationLUTShape

namespace PresentationIntentType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PRESENTATION_INTENT_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// Unlike the other vocabularies in this file, the third initializer is true. In this table Unknown
// (0) and Empty (1) both have an empty code, so the code text alone does not tell the two rows
// apart.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PresentationIntentType

namespace PositionerType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_POSITIONER_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PositionerType

namespace PixelSpacingCalibrationType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_SPACING_CALIBRATION_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace PixelSpacingCalibrationType

namespace PixelIntensityRelationship {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_INTENSITY_RELATIONSHIP_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace PixelIntensityRelationship

namespace PatientPosition {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_PATIENT_POSITION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PatientPosition

} // namespace VemraDental::DataModule
