// Coded vocabularies of the image, series and equipment attributes.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

// Each list is the single source of one vocabulary: it is expanded once for the enumerators and
// once for the table in the source file. The columns are enumerator, number, code and name, so
// X(R, 1, "R", "Right") gives the value R = 1 with the code "R" and the name "Right". No commas
// stand between the rows, so the macro passed as X has to supply them. Put no line comment inside
// a list: the backslashes join the lines first, and the comment would swallow the rows after it.
#define VELOR_LATERALITY_ROWS(X)                                                                   \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(R, 1, "R", "Right")                                                                            \
  X(L, 2, "L", "Left")                                                                             \
  X(U, 3, "U", "Unpaired")                                                                         \
  X(B, 4, "B", "Both left and right")

// Unknown takes 0, so a zero-initialized value is Unknown and not LINEAR (1).
#define VELOR_VOILUT_FUNCTION_ROWS(X)                                                              \
  X(Unknown, 0, "", "Unknown Function")                                                            \
  X(LINEAR, 1, "LINEAR", "Linear Function")                                                        \
  X(SIGMOID, 2, "SIGMOID", "Sigmoid Function")

// US (3) is a known value with a code of its own and the name "Unspecified", while Unknown (0) has
// no code. A test against Unknown therefore does not catch US.
#define VELOR_MODALITY_LUT_TYPE_ROWS(X)                                                            \
  X(Unknown, 0, "", "Unknown Identifier")                                                          \
  X(OD, 1, "OD", "Thousands of Optical Density")                                                   \
  X(HU, 2, "HU", "Hounsfield Units")                                                               \
  X(US, 3, "US", "Unspecified")

// The names are descriptions, not spellings of the codes: "DIRECT" goes with "X-Ray
// photoconductor". Neither can be worked out from the other, so both columns are needed.
#define VELOR_DETECTOR_TYPE_ROWS(X)                                                                \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(DIRECT, 1, "DIRECT", "X-Ray photoconductor")                                                   \
  X(SCINTILLATOR, 2, "SCINTILLATOR", "Phosphor used")                                              \
  X(STORAGE, 3, "STORAGE", "Storage phosphor")                                                     \
  X(FILM, 4, "FILM", "Scanned film/screen")

// MIXED is 3 here, 4 in the volumetric properties and 8 in the calculation techniques, so a number
// must not be carried from one enumeration to another.
#define VELOR_PIXEL_PRESENTATION_ROWS(X)                                                           \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(COLOR, 1, "COLOR", "Color")                                                                    \
  X(MONOCHROME, 2, "MONOCHROME", "Monochrome")                                                     \
  X(MIXED, 3, "MIXED", "Mixed")

#define VELOR_VOLUMETRIC_PROPERTIES_ROWS(X)                                                        \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(VOLUME, 1, "VOLUME", "Volume")                                                                 \
  X(SAMPLED, 2, "SAMPLED", "Sampled")                                                              \
  X(DISTORTED, 3, "DISTORTED", "Distorted")                                                        \
  X(MIXED, 4, "MIXED", "Mixed")

// NONE (7) is a stated value with the code "NONE", and Unknown (0) is the value without a code.
// Code that wants to treat them alike has to test for both.
#define VELOR_VOLUME_BASED_CALCULATION_TECHNIQUE_ROWS(X)                                           \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(MAX_IP, 1, "MAX_IP", "Maximum Intensity Projection")                                           \
  X(MIN_IP, 2, "MIN_IP", "Minimum Intensity Projection")                                           \
  X(VOLUME_RENDER, 3, "VOLUME_RENDER", "Volume Rendering Projection")                              \
  X(SURFACE_RENDER, 4, "SURFACE_RENDER", "Surface Rendering Projection")                           \
  X(MPR, 5, "MPR", "Multi Planar Reformat")                                                        \
  X(CURVED_MPR, 6, "CURVED_MPR", "Curved Multi Planar Reformat")                                   \
  X(NONE, 7, "NONE", "None")                                                                       \
  X(MIXED, 8, "MIXED", "Mixed")

// The underscores are part of the code strings here, unlike the presentation intent codes, which
// contain spaces.
#define VELOR_ALGORITHM_TYPE_ROWS(X)                                                               \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(FILTER_BACK_PROJ, 1, "FILTER_BACK_PROJ", "Filter Back Projection")                             \
  X(ITERATIVE, 2, "ITERATIVE", "Iterative")

// The double slashes in the first two names are inside string literals, so they start no comment
// and belong to the text.
#define VELOR_VIEW_POSITION_ROWS(X)                                                                \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(AP, 1, "AP", "Anterior//Posterior")                                                            \
  X(PA, 2, "PA", "Posterior//Anterior")                                                            \
  X(LL, 3, "LL", "Left Lateral")                                                                   \
  X(RL, 4, "RL", "Right Lateral")                                                                  \
  X(LLD, 5, "LLD", "Left Lateral Decubitus")                                                       \
  X(RLD, 6, "RLD", "Right Lateral Decubitus")                                                      \
  X(LLO, 7, "LLO", "Left Lateral Oblique")                                                         \
  X(RLO, 8, "RLO", "Right Lateral Oblique")

#define VELOR_PRESENTATION_LUT_SHAPE_ROWS(X)                                                       \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(IDENTITY, 1, "IDENTITY", "Identity Presentation LUT Transformation")                           \
  X(INVERSE, 2, "INVERSE", "Inverse Presentation LUT Transformation")

// Unknown and Empty share the empty code but are separate values with different names, so
// converting either to its code loses the difference. The other enumerators have an underscore
// where the code has a space, as an identifier cannot contain one: FOR_PRESENTATION goes with "FOR
// PRESENTATION". Take the code from the table and do not build it from the enumerator's name.
#define VELOR_PRESENTATION_INTENT_TYPE_ROWS(X)                                                     \
  X(Unknown, 0, "", "Unknown Presentation Intent Type")                                            \
  X(Empty, 1, "", "Default Intent based on SOP Class")                                             \
  X(FOR_PRESENTATION, 2, "FOR PRESENTATION", "For Presentation Intent")                            \
  X(FOR_PROCESSING, 3, "FOR PROCESSING", "For Processing Intent")

// As with the calculation techniques, NONE (7) is a known value and differs from Unknown (0).
#define VELOR_POSITIONER_TYPE_ROWS(X)                                                              \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(CARM, 1, "CARM", "Carm")                                                                       \
  X(COLUMN, 2, "COLUMN", "Column")                                                                 \
  X(MAMMOGRAPHIC, 3, "MAMMOGRAPHIC", "Mammographic")                                               \
  X(PANORAMIC, 4, "PANORAMIC", "Panoramic")                                                        \
  X(CEPHALOSTAT, 5, "CEPHALOSTAT", "Cephalostat")                                                  \
  X(RIGID, 6, "RIGID", "Rigid")                                                                    \
  X(NONE, 7, "NONE", "None")

#define VELOR_PIXEL_SPACING_CALIBRATION_TYPE_ROWS(X)                                               \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(GEOMETRY, 1, "GEOMETRY", "Geometry")                                                           \
  X(FIDUCIAL, 2, "FIDUCIAL", "Fiducial")

#define VELOR_PIXEL_INTENSITY_RELATIONSHIP_ROWS(X)                                                 \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(LIN, 1, "LIN", "Linear")                                                                       \
  X(LOG, 2, "LOG", "Logarithmical")

// The two halves are not in the same order, so no fixed offset leads from a head-first position to
// its feet-first counterpart. HFP is 1 and FFP is 7, a step of 6, while HFDR is 3 and FFDR is 5, a
// step of 2.
#define VELOR_PATIENT_POSITION_ROWS(X)                                                             \
  X(Unknown, 0, "", "Unknown Body Part")                                                           \
  X(HFP, 1, "HFP", "Head First-Prone")                                                             \
  X(HFS, 2, "HFS", "Head First-Supine")                                                            \
  X(HFDR, 3, "HFDR", "Head First-Decubitus Right")                                                 \
  X(HFDL, 4, "HFDL", "Head First-Decubitus Left")                                                  \
  X(FFDR, 5, "FFDR", "Feet First-Decubitus Right")                                                 \
  X(FFDL, 6, "FFDL", "Feet First-Decubitus Left")                                                  \
  X(FFP, 7, "FFP", "Feet First-Prone")                                                             \
  X(FFS, 8, "FFS", "Feet First-Supine")

namespace VemraDental::DataModule {

namespace Laterality {
// The enumeration is unscoped, so its values convert to int32_t without a cast, and the namespace
// around it keeps Unknown apart from the Unknown of the other vocabularies. The fixed underlying
// type lets any int32_t be cast to Enum with a defined result, so a variable can hold a number
// that has no row, such as 9. A switch over the enumerators has to allow for that.
enum Enum : int32_t
{
  VELOR_LATERALITY_ROWS(VELOR_CODED_ENUMERATOR)
};
// Declared here and defined in the source file. Without extern, each source file that includes
// this header would have its own const object instead of sharing one.
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace Laterality

namespace VOILUTFunction {
enum Enum : int32_t
{
  VELOR_VOILUT_FUNCTION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace VOILUTFunction

namespace ModalityLUTType {
// The enumerators are short bare words, so a macro named OD, HU or US that is defined before this
// header would be substituted into the expansion.
enum Enum : int32_t
{
  VELOR_MODALITY_LUT_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ModalityLUTType

namespace DetectorType {
enum Enum : int32_t
{
  VELOR_DETECTOR_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace DetectorType

namespace PixelPresentation {
enum Enum : int32_t
{
  VELOR_PIXEL_PRESENTATION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PixelPresentation

namespace VolumetricProperties {
// MIXED is also an enumerator of two other vocabularies in this header; only the separate
// namespaces make that possible for unscoped enumerations.
enum Enum : int32_t
{
  VELOR_VOLUMETRIC_PROPERTIES_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace VolumetricProperties

namespace VolumeBasedCalculationTechnique {
enum Enum : int32_t
{
  VELOR_VOLUME_BASED_CALCULATION_TECHNIQUE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace VolumeBasedCalculationTechnique

namespace AlgorithmType {
enum Enum : int32_t
{
  VELOR_ALGORITHM_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace AlgorithmType

namespace ViewPosition {
enum Enum : int32_t
{
  VELOR_VIEW_POSITION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace ViewPosition

namespace PresentationLUTShape {
enum Enum : int32_t
{
  VELOR_PRESENTATION_LUT_SHAPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PresentationLUTShape

namespace PresentationIntentType {
// A value-initialized Enum is Unknown (0), not Empty (1), so Empty has to be set on purpose.
enum Enum : int32_t
{
  VELOR_PRESENTATION_INTENT_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PresentationIntentType

namespace PositionerType {
enum Enum : int32_t
{
  VELOR_POSITIONER_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PositionerType

namespace PixelSpacingCalibrationType {
enum Enum : int32_t
{
  VELOR_PIXEL_SPACING_CALIBRATION_TYPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PixelSpacingCalibrationType

namespace PixelIntensityRelationship {
enum Enum : int32_t
{
  VELOR_PIXEL_INTENSITY_RELATIONSHIP_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PixelIntensityRelationship

namespace PatientPosition {
enum Enum : int32_t
{
  VELOR_PATIENT_POSITION_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace PatientPosition

// The holder lines follow the namespaces because each one needs an enumeration and its Vocabulary,
// which must be declared first. A holder lets code reach the vocabulary from the enumeration's
// type alone, as ModalityDescription does with CodedHolder<Modality::Enum>::Name(value).
VELOR_VOCABULARY_HOLDER(Laterality);

VELOR_VOCABULARY_HOLDER(VOILUTFunction);

VELOR_VOCABULARY_HOLDER(ModalityLUTType);

VELOR_VOCABULARY_HOLDER(DetectorType);

VELOR_VOCABULARY_HOLDER(PixelPresentation);

VELOR_VOCABULARY_HOLDER(VolumetricProperties);

VELOR_VOCABULARY_HOLDER(VolumeBasedCalculationTechnique);

VELOR_VOCABULARY_HOLDER(AlgorithmType);

VELOR_VOCABULARY_HOLDER(ViewPosition);

VELOR_VOCABULARY_HOLDER(PresentationLUTShape);

VELOR_VOCABULARY_HOLDER(PresentationIntentType);

VELOR_VOCABULARY_HOLDER(PositionerType);

VELOR_VOCABULARY_HOLDER(PixelSpacingCalibrationType);

VELOR_VOCABULARY_HOLDER(PixelIntensityRelationship);

// A new vocabulary takes four parts: a row list, a namespace with the enumeration and the extern
// declaration, a definition in the source file and a holder line here. If the definition is left
// out, the headers still compile and the error appears only when a program that uses the
// vocabulary is linked.
VELOR_VOCABULARY_HOLDER(PatientPosition);

} // namespace VemraDental::DataModule
