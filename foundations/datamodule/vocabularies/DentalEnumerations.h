// Coded vocabularies of the patient, dental image and equipment attributes.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

#define VELOR_LOSSY_COMPRESSION_METHOD_ROWS(X)                                                     \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(ISO_10918_1, 1, "ISO_10918_1", "JPEG Lossy Compression")                                       \
  X(ISO_14495_1, 2, "ISO_14495_1", "JPEG-LS Near-lossless Compression")                            \
  X(ISO_15444_1, 3, "ISO_15444_1", "JPEG 2000 Irreversible Compression")                           \
  X(ISO_13818_2, 4, "ISO_13818_2", "MPEG2 Compression")

// Codes are single letters, matched whole and case-sensitively: "A" gives 1, while "AL" or "a"
// gives 0, and the raw text is then what gets written back.
#define VELOR_PATIENT_ORIENTATION_ROWS(X)                                                          \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(A, 1, "A", "Anterior")                                                                         \
  X(P, 2, "P", "Posterior")                                                                        \
  X(R, 3, "R", "Right")                                                                            \
  X(L, 4, "L", "Left")                                                                             \
  X(H, 5, "H", "Head")                                                                             \
  X(F, 6, "F", "Foot")

// The fifth column is the count returned by PhotometricInterpretationValuesPerPixel; the enum and
// table expansions swallow it in their trailing arguments. RGB gives 3 and YBR_FULL_422 gives 2,
// while HSV, ARGB, CMYK and YBR_PARTIAL_420 give 0 like the unknown row. PALETTE_COLOR has an
// underscore as an enumerator but a space in its code, so the text "PALETTE_COLOR" parses as
// unknown.
#define VELOR_PHOTOMETRIC_INTERPRETATION_ROWS(X)                                                   \
  X(Unknown, 0, "??", "Unknown Photometric Interpretation", 0)                                     \
  X(MONOCHROME1, 1, "MONOCHROME1", "Monochrome Image Plane - min White", 1)                        \
  X(MONOCHROME2, 2, "MONOCHROME2", "Monochrome Image Plane - min Black", 1)                        \
  X(PALETTE_COLOR, 3, "PALETTE COLOR", "RGB Palette Color LUT", 1)                                 \
  X(RGB, 4, "RGB", "RGB", 3)                                                                       \
  X(HSV, 5, "HSV", "HSV", 0)                                                                       \
  X(ARGB, 6, "ARGB", "ARGB", 0)                                                                    \
  X(CMYK, 7, "CMYK", "CMYK", 0)                                                                    \
  X(YBR_FULL, 8, "YBR_FULL", "Luminance/Chrominance Full", 3)                                      \
  X(YBR_FULL_422, 9, "YBR_FULL_422", "Luminance/Chrominance Full 422 (cosited sampling)", 2)       \
  X(YBR_PARTIAL_422, 10, "YBR_PARTIAL_422", "Luminance/Chrominance Partial 422", 2)                \
  X(YBR_PARTIAL_420, 11, "YBR_PARTIAL_420", "Luminance/Chrominance Partial 420", 0)                \
  X(YBR_ICT, 12, "YBR_ICT", "Luminance/Chrominance Irreversible Color Transformation", 3)          \
  X(YBR_RCT, 13, "YBR_RCT", "Luminance/Chrominance Reversible Color Transformation", 3)

#define VELOR_SEX_ROWS(X)                                                                          \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(M, 1, "M", "Male")                                                                             \
  X(F, 2, "F", "Female")                                                                           \
  X(O, 3, "O", "Other")

// These are the codes that get written; the .cpp adds shorter texts that only parse, tied to these
// rows by number. Renumbering a row therefore means changing the alternatives too: if FULL moved
// away from 1, "FP" would still give 1.
#define VELOR_PANORAMIC_IMAGE_TYPE_ROWS(X)                                                         \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(FULL, 1, "FULL", "Full Panoramic")                                                             \
  X(REDUCED, 2, "REDUCED", "Reduced Panoramic")                                                    \
  X(MOLAR_L, 3, "MOLAR_L", "Left Molar Region")                                                    \
  X(MOLAR_R, 4, "MOLAR_R", "Right Molar Region")                                                   \
  X(MOLAR, 5, "MOLAR", "Molar Region")                                                             \
  X(INCISOR, 6, "INCISOR", "Incisor Region")                                                       \
  X(INCISOR_MOLAR_L, 7, "INCISOR_MOLAR_L", "Incisor Region and Left Molar Region")                 \
  X(INCISOR_MOLAR_R, 8, "INCISOR_MOLAR_R", "Incisor Region and Right Molar Region")                \
  X(SINUS, 9, "SINUS", "Sinus")                                                                    \
  X(TMJ_L, 10, "TMJ_L", "Lateral Temporomandibular Joint")                                         \
  X(TMJ_PA, 11, "TMJ_PA", "Posterior/Anterior Temporomandibular Joint")                            \
  X(TMJ_LPA, 12, "TMJ_LPA", "Lateral and Posterior/Anterior Temporomandibular Joint")              \
  X(TP_DMI, 13, "TP_DMI", "Dose Measurement on incisor")

// Numbers 1 to 5 are repeated in the alternatives of the .cpp, so "CM" and "CONSTANT" both give 2,
// and both are written as "CONSTANT".
#define VELOR_PANORAMIC_ACQUISITION_MODE_ROWS(X)                                                   \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(OPTIMIZED, 1, "OPTIMIZED", "Optimized Contiguous Surface Angulation")                          \
  X(CONSTANT, 2, "CONSTANT", "Constant Magnification")                                             \
  X(WIDE, 3, "WIDE", "Wide Image Layer")                                                           \
  X(REGULAR, 4, "REGULAR", "Regular TMJ Mode (x2)")                                                \
  X(EXTENDED, 5, "EXTENDED", "Extended TMJ Mode (x4)")

// The texts "LINGUAL" and "L" both give 1. Reading "L" and writing the value gives "LINGUAL", so a
// round trip replaces the short form with the long one.
#define VELOR_IMAGE_LAYER_POSITION_ROWS(X)                                                         \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(LINGUAL, 1, "LINGUAL", "Lingual Image Layer")                                                  \
  X(AXIAL, 2, "AXIAL", "Axial Image Layer")                                                        \
  X(VESTIBULAR, 3, "VESTIBULAR", "Vestibular Image Layer")

// A text is compared as a whole: "SMALL" gives 2 and "EXTRA_SMALL" gives 1, with "S" and "XS"
// added as alternatives.
#define VELOR_DENTAL_ARCH_TYPE_ROWS(X)                                                             \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(EXTRA_SMALL, 1, "EXTRA_SMALL", "Extra-small Dental Arch")                                      \
  X(SMALL, 2, "SMALL", "Small Dental Arch")                                                        \
  X(MEDIUM, 3, "MEDIUM", "Medium Dental Arch")                                                     \
  X(LARGE, 4, "LARGE", "Large Dental Arch")                                                        \
  X(USER_DEFINED, 5, "USER_DEFINED", "User defined Dental Arch Size")

// An unlisted text, such as "ROUND", parses to 0 and is written back unchanged as long as the
// caller passes it as the raw text.
#define VELOR_DENTAL_ARCH_SHAPE_ROWS(X)                                                            \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(ELLIPTICAL, 1, "ELLIPTICAL", "Elliptical Dental Arch")                                         \
  X(PARABOLIC, 2, "PARABOLIC", "Parabolic Dental Arch")                                            \
  X(UPSILOID, 3, "UPSILOID", "Upsiloid Dental Arch")

// With a single known row, any text but "ISOCENTER" parses to 0. Value 2 has no row and writes an
// empty code.
#define VELOR_EQUIPMENT_COORDINATE_SYSTEM_IDENTIFICATION_ROWS(X)                                   \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(ISOCENTER, 1, "ISOCENTER", "Iso Center")

#define VELOR_DETECTOR_ACTIVE_SHAPE_ROWS(X)                                                        \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(RECTANGLE, 1, "RECTANGLE", "Rectangle")                                                        \
  X(ROUND, 2, "ROUND", "Round")                                                                    \
  X(HEXAGONAL, 3, "HEXAGONAL", "Hexagonal")

// Codes of two and three letters are compared whole, so "SD" and "WSD" stay apart: the first gives
// 5, the second 4.
#define VELOR_CONVERSION_TYPE_ROWS(X)                                                              \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(DV, 1, "DV", "Digitized Video")                                                                \
  X(DI, 2, "DI", "Digital Interface")                                                              \
  X(DF, 3, "DF", "Digitized Film")                                                                 \
  X(WSD, 4, "WSD", "Workstation")                                                                  \
  X(SD, 5, "SD", "Scanned Document")                                                               \
  X(SI, 6, "SI", "Scanned Image")                                                                  \
  X(DRW, 7, "DRW", "Drawing")                                                                      \
  X(SYN, 8, "SYN", "Synthetic Image")

// The known rows carry empty names, so Name gives an empty text for PRODUCT, RESEARCH and SERVICE,
// just as for numbers outside the table. A caller that needs a text to show has to use the code.
#define VELOR_CONTENT_QUALIFICATION_ROWS(X)                                                        \
  X(Unknown, 0, "??", "Unknown")                                                                   \
  X(PRODUCT, 1, "PRODUCT", "")                                                                     \
  X(RESEARCH, 2, "RESEARCH", "")                                                                   \
  X(SERVICE, 3, "SERVICE", "")

// Row 0 is named "Unknown Body Part", while 26 has no row and gets an empty name. Codes are upper
// case and the parse is case-sensitive, so "Jaw", which is a name, gives 0 where "JAW" gives 25.
#define VELOR_BODY_PART_ROWS(X)                                                                    \
  X(Unknown, 0, "??", "Unknown Body Part")                                                         \
  X(SKULL, 1, "SKULL", "Skull")                                                                    \
  X(CSPINE, 2, "CSPINE", "CSpine")                                                                 \
  X(TSPINE, 3, "TSPINE", "TSpine")                                                                 \
  X(LSPINE, 4, "LSPINE", "LSpine")                                                                 \
  X(SSPINE, 5, "SSPINE", "SSpine")                                                                 \
  X(COCCYX, 6, "COCCYX", "Coccyx")                                                                 \
  X(CHEST, 7, "CHEST", "Chest")                                                                    \
  X(CLAVICLE, 8, "CLAVICLE", "Clavicle")                                                           \
  X(BREAST, 9, "BREAST", "Breast")                                                                 \
  X(ABDOMEN, 10, "ABDOMEN", "Abdomen")                                                             \
  X(PELVIS, 11, "PELVIS", "Pelvis")                                                                \
  X(HIP, 12, "HIP", "Hip")                                                                         \
  X(SHOULDER, 13, "SHOULDER", "Shoulder")                                                          \
  X(ELBOW, 14, "ELBOW", "Elbow")                                                                   \
  X(KNEE, 15, "KNEE", "Knee")                                                                      \
  X(ANKLE, 16, "ANKLE", "Ankle")                                                                   \
  X(HAND, 17, "HAND", "Hand")                                                                      \
  X(FOOT, 18, "FOOT", "Foot")                                                                      \
  X(EXTREMITY, 19, "EXTREMITY", "Extremity")                                                       \
  X(HEAD, 20, "HEAD", "Head")                                                                      \
  X(HEART, 21, "HEART", "Heart")                                                                   \
  X(NECK, 22, "NECK", "Neck")                                                                      \
  X(LEG, 23, "LEG", "Leg")                                                                         \
  X(ARM, 24, "ARM", "Arm")                                                                         \
  X(JAW, 25, "JAW", "Jaw")

namespace VemraDental::DataModule {

namespace LossyCompressionMethod {
// The fixed int32_t type lets the enum hold any 32-bit number, so a value without a row can be
// cast in and still be answered by the vocabulary. Being unscoped, it puts its names into the
// surrounding namespace, so each vocabulary needs a namespace of its own to keep names such as
// Unknown from clashing.
enum Enum : int32_t
{
  VELOR_LOSSY_COMPRESSION_METHOD_ROWS(VELOR_CODED_ENUMERATOR)
};
// The extern gives the constant external linkage, so the holder below and the definition in the
// .cpp mean the same object.
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace LossyCompressionMethod

namespace PatientOrientation {
// F is 6 here and 2 in Sex; the separate namespaces keep the two apart.
enum Enum : int32_t
{
  VELOR_PATIENT_ORIENTATION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PatientOrientation

namespace PhotometricInterpretation {
enum Enum : int32_t
{
  // The count column is dropped here, as the enumerator macro uses just the name and the number.
  VELOR_PHOTOMETRIC_INTERPRETATION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PhotometricInterpretation

namespace Sex {
// Zero is Unknown, so a value-initialised Sex::Enum is Unknown and not the holder's default O.
enum Enum : int32_t
{
  VELOR_SEX_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace Sex

namespace PanoramicImageType {
enum Enum : int32_t
{
  // Enumerator names follow the written codes, not the alternatives: the left molar region is
  // MOLAR_L, while "MLB" exists only as a text to parse.
  VELOR_PANORAMIC_IMAGE_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PanoramicImageType

namespace PanoramicAcquisitionMode {
enum Enum : int32_t
{
  VELOR_PANORAMIC_ACQUISITION_MODE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PanoramicAcquisitionMode

namespace ImageLayerPosition {
enum Enum : int32_t
{
  VELOR_IMAGE_LAYER_POSITION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ImageLayerPosition

namespace DentalArchType {
enum Enum : int32_t
{
  VELOR_DENTAL_ARCH_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace DentalArchType

namespace DentalArchShape {
enum Enum : int32_t
{
  VELOR_DENTAL_ARCH_SHAPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace DentalArchShape

namespace EquipmentCoordinateSystemIdentification {
enum Enum : int32_t
{
  VELOR_EQUIPMENT_COORDINATE_SYSTEM_IDENTIFICATION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace EquipmentCoordinateSystemIdentification

namespace DetectorActiveShape {
enum Enum : int32_t
{
  VELOR_DETECTOR_ACTIVE_SHAPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace DetectorActiveShape

namespace ConversionType {
enum Enum : int32_t
{
  VELOR_CONVERSION_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ConversionType

namespace ContentQualification {
enum Enum : int32_t
{
  VELOR_CONTENT_QUALIFICATION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ContentQualification

namespace BodyPart {
enum Enum : int32_t
{
  // A new row fits at the end as 26, which leaves the existing numbers and the lookup by index as
  // they are.
  VELOR_BODY_PART_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace BodyPart

// Specialises CodedHolder with Unknown as both the default and the parse fallback. The macro needs
// Enum, Unknown and Vocabulary in the named namespace, all declared above, and stops at the
// closing brace, so the semicolon here ends the struct.
VELOR_VOCABULARY_HOLDER(LossyCompressionMethod);

VELOR_VOCABULARY_HOLDER(PatientOrientation);

VELOR_VOCABULARY_HOLDER(PhotometricInterpretation);

// Written out because the default is O, and the macro would set both default and unknown to
// Unknown. The default plays no part in parsing: the text "X" gives Unknown, not O.
template <>
struct CodedHolder<Sex::Enum>
    : velor::datamodule::VocabularyHolder<Sex::Enum, Sex::Vocabulary, Sex::O, Sex::Unknown>
{
};

// Parse here also accepts the short texts, as the holder goes through the vocabulary with its
// alternatives.
VELOR_VOCABULARY_HOLDER(PanoramicImageType);

VELOR_VOCABULARY_HOLDER(PanoramicAcquisitionMode);

VELOR_VOCABULARY_HOLDER(ImageLayerPosition);

VELOR_VOCABULARY_HOLDER(DentalArchType);

VELOR_VOCABULARY_HOLDER(DentalArchShape);

VELOR_VOCABULARY_HOLDER(EquipmentCoordinateSystemIdentification);

// CodeText gives the raw text for Unknown, but the word "Unknown" for a number without a row.
VELOR_VOCABULARY_HOLDER(DetectorActiveShape);

VELOR_VOCABULARY_HOLDER(ConversionType);

VELOR_VOCABULARY_HOLDER(ContentQualification);

VELOR_VOCABULARY_HOLDER(BodyPart);

// Name of the value: 1 gives "Male", and numbers outside the table give "Unknown".
std::string SexDescription(Sex::Enum value);
// Name of the value: 1 gives "Monochrome Image Plane - min White", and 14, outside the table,
// gives an empty text.
std::string PhotometricInterpretationDescription(PhotometricInterpretation::Enum value);
// Samples per pixel of the interpretation; 0 for values outside the table.
int32_t PhotometricInterpretationValuesPerPixel(PhotometricInterpretation::Enum value);

// The DICOMDIR writer's profile codes: 0 gives the text, 1 to 3 the profile, 4 and above none.
std::string MediaApplicationProfileToCodeString(int32_t value, const std::string& text);

} // namespace VemraDental::DataModule
