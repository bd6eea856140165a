/*
 * Defines the tables and the parse and write settings of the dental vocabularies, with a few free
 * functions on top. Each row list of the header is expanded here into a constant array, and the
 * Vocabulary beside it points at that array and says what happens to values the array lacks. The
 * header's holders read these objects, so descriptions and code conversions share one source. The
 * DICOMDIR profile codes stand apart as a plain switch.
 */
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"

namespace VemraDental::DataModule {

namespace LossyCompressionMethod {
namespace {
// The vocabulary keeps only a span over this array, so the array must have static storage, which a
// namespace-scope constant has.
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_LOSSY_COMPRESSION_METHOD_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// The values fill the members by position: rows, unknown value 0, unknown code compared in
// parsing, no alternatives, then the treatment of values outside the table and case-sensitive
// parsing. Being constinit, it is ready before any dynamic initialiser runs.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace LossyCompressionMethod

namespace PatientOrientation {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PATIENT_ORIENTATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// A value such as 7, one past the last row, writes an empty code but is still named "Unknown".
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "Unknown", false};
} // namespace PatientOrientation

namespace PhotometricInterpretation {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PHOTOMETRIC_INTERPRETATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// Unlike the unknown value 0, which has a row name, a value outside the table has an empty name.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace PhotometricInterpretation

namespace Sex {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_SEX_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// The unknown row's empty code is left out of parsing, yet an empty text still ends as 0 because
// no other row matches it. A value outside the table, such as 4, writes the raw text.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, false, {}, velor::datamodule::OutsideCode::Raw, "", "Unknown", false};
} // namespace Sex

namespace PanoramicImageType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PANORAMIC_IMAGE_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
// Short texts accepted when reading only: "FP" parses to 1, and 1 is then written as "FULL". Each
// number must match the row of the same meaning. The names here are not used by Name, which
// searches Rows alone.
constexpr velor::datamodule::CodedRow Alternatives[] = {
    {1, "FP", "Full Panoramic"},
    {2, "RP", "Reduced Panoramic"},
    {3, "MLB", "Left Molar Region"},
    {4, "MRB", "Right Molar Region"},
    {5, "MLRB", "Molar Region"},
    {6, "IB", "Incisor Region"},
    {7, "IB-MLB", "Incisor Region and Left Molar Region"},
    {8, "IB-MRB", "Incisor Region and Right Molar Region"},
    {9, "S", "Sinus"},
    {10, "TMJ-LA", "Lateral Temporomandibular Joint"},
    {11, "TMJ-PA", "Posterior/Anterior Temporomandibular Joint"},
    {12, "TMJ-LA-PA", "Lateral and Posterior/Anterior Temporomandibular Joint"},
    {13, "TP-DMI", "Dose Measurement on incisor"},
};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, Alternatives, velor::datamodule::OutsideCode::Raw, "", "", false};
} // namespace PanoramicImageType

namespace PanoramicAcquisitionMode {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_PANORAMIC_ACQUISITION_MODE_ROWS(VELOR_CODED_TABLE_ROW)};
// "X2" parses to 4, which is written as "REGULAR".
constexpr velor::datamodule::CodedRow Alternatives[] = {
    {1, "OA", "Optimized Contiguous Surface Angulation"},
    {2, "CM", "Constant Magnification"},
    {3, "WIL", "Wide Image Layer"},
    {4, "X2", "Regular TMJ Mode (x2)"},
    {5, "X4", "Extended TMJ Mode (x4)"},
};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, Alternatives, velor::datamodule::OutsideCode::Raw, "", "", false};
} // namespace PanoramicAcquisitionMode

namespace ImageLayerPosition {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_IMAGE_LAYER_POSITION_ROWS(VELOR_CODED_TABLE_ROW)};
// "L" is lingual here but large in DentalArchType; the two do not mix because each vocabulary
// searches its own tables.
constexpr velor::datamodule::CodedRow Alternatives[] = {
    {1, "L", "Lingual Image Layer"},
    {2, "A", "Axial Image Layer"},
    {3, "V", "Vestibular Image Layer"},
};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, Alternatives, velor::datamodule::OutsideCode::Raw, "", "", false};
} // namespace ImageLayerPosition

namespace DentalArchType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_DENTAL_ARCH_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
constexpr velor::datamodule::CodedRow Alternatives[] = {
    {1, "XS", "Extra-small Dental Arch"},
    {2, "S", "Small Dental Arch"},
    {3, "M", "Medium Dental Arch"},
    {4, "L", "Large Dental Arch"},
    {5, "UD", "User defined Dental Arch Size"},
};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, Alternatives, velor::datamodule::OutsideCode::Raw, "", "", false};
} // namespace DentalArchType

namespace DentalArchShape {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_DENTAL_ARCH_SHAPE_ROWS(VELOR_CODED_TABLE_ROW)};
// Tried after the full codes, so a text in both lists would take its value from Rows.
constexpr velor::datamodule::CodedRow Alternatives[] = {
    {1, "E", "Elliptical Dental Arch"},
    {2, "P", "Parabolic Dental Arch"},
    {3, "U", "Upsiloid Dental Arch"},
};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, Alternatives, velor::datamodule::OutsideCode::Raw, "", "", false};
} // namespace DentalArchShape

namespace EquipmentCoordinateSystemIdentification {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_EQUIPMENT_COORDINATE_SYSTEM_IDENTIFICATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace EquipmentCoordinateSystemIdentification

namespace DetectorActiveShape {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_DETECTOR_ACTIVE_SHAPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// The one vocabulary here with a fixed outside text: value 4 writes "Unknown", while value 0
// writes the raw text. "Unknown" matches no code, so it parses back to 0.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Fixed, "Unknown", "Unknown", false};
} // namespace DetectorActiveShape

namespace ConversionType {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_CONVERSION_TYPE_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace ConversionType

namespace ContentQualification {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {
    VELOR_CONTENT_QUALIFICATION_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace ContentQualification

namespace BodyPart {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_BODY_PART_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", false};
} // namespace BodyPart

std::string SexDescription(Sex::Enum value)
{
  return CodedHolder<Sex::Enum>::Name(value);
}

std::string PhotometricInterpretationDescription(PhotometricInterpretation::Enum value)
{
  return CodedHolder<PhotometricInterpretation::Enum>::Name(value);
}

int32_t PhotometricInterpretationValuesPerPixel(PhotometricInterpretation::Enum value)
{
// Turns each row into a case that returns its fifth column, so a new row needs that column and a
// number not yet used, or the switch does not compile.
#define VELOR_VALUES_PER_PIXEL(name, number, code, text, count)                                    \
  case PhotometricInterpretation::name:                                                            \
    return count;
  switch (value) {
    VELOR_PHOTOMETRIC_INTERPRETATION_ROWS(VELOR_VALUES_PER_PIXEL)
  }
#undef VELOR_VALUES_PER_PIXEL
  return 0;
}

std::string MediaApplicationProfileToCodeString(int32_t value, const std::string& text)
{
  switch (value) {
  case 0:
    return text;
  case 1:
    return "STD-GEN-CD";
  case 2:
    return "STD-GEN-DVD-RAM";
  case 3:
    return "STD-DEN-CD";
  default:
    // Negative numbers end here as well as those from 4 up.
    return std::string();
  }
}

} // namespace VemraDental::DataModule
