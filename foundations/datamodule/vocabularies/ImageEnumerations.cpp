#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

namespace VemraDental::DataModule {

namespace Laterality {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_LATERALITY_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace Laterality

namespace VOILUTFunction {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_VOILUT_FUNCTION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown Function", false};
} // namespace VOILUTFunction

namespace ModalityLUTType {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_MODALITY_LUT_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Fixed, "UN", "Unknown Identifier", false};
} // namespace ModalityLUTType

namespace DetectorType {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_DETECTOR_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace DetectorType

namespace PixelPresentation {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_PIXEL_PRESENTATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PixelPresentation

namespace VolumetricProperties {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_VOLUMETRIC_PROPERTIES_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace VolumetricProperties

namespace VolumeBasedCalculationTechnique {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_VOLUME_BASED_CALCULATION_TECHNIQUE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace VolumeBasedCalculationTechnique

namespace AlgorithmType {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_ALGORITHM_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace AlgorithmType

namespace ViewPosition {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_VIEW_POSITION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace ViewPosition

namespace PresentationLUTShape {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_PRESENTATION_LUT_SHAPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PresentationLUTShape

namespace PresentationIntentType {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_PRESENTATION_INTENT_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PresentationIntentType

namespace PositionerType {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_POSITIONER_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PositionerType

namespace PixelSpacingCalibrationType {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_SPACING_CALIBRATION_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace PixelSpacingCalibrationType

namespace PixelIntensityRelationship {
namespace {
const velor::datamodule::CodedRow Rows[] = {
    VELOR_PIXEL_INTENSITY_RELATIONSHIP_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace PixelIntensityRelationship

namespace PatientPosition {
namespace {
const velor::datamodule::CodedRow Rows[] = {VELOR_PATIENT_POSITION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PatientPosition

} // namespace VemraDental::DataModule
