/*
 * Checks how coded values move between code text, enum value and description, using both the
 * vocabulary tables and hand-written expectations. A template walks the rows of a table and tests
 * reading and writing, so it follows whatever the table holds; the read cases pin exact numbers
 * and texts that such a walk would accept even if a row changed. Text that matches no code gives
 * the vocabulary's unknown value, while the raw text is kept and written back. Further tests cover
 * values cast from outside a table, defaults of new holders, helper functions and
 * backslash-separated multi-values.
 */
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/vocabularies/AlgorithmId.h"
#include "foundations/datamodule/vocabularies/CollimatorShape.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageType.h"
#include "foundations/datamodule/vocabularies/Modality.h"
#include "foundations/datamodule/vocabularies/ProcessingStepId.h"
#include "foundations/datamodule/vocabularies/TransferStatus.h"

#include "foundations/core/StringUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace velor::core;

using namespace VemraDental::DataModule;
using velor::datamodule::CodedRow;
using velor::datamodule::CodedVocabulary;

namespace {

// Known code -> value -> the same code; unknown, lower-case and blank-padded codes -> the unknown
// value with the text written back as read.
template <typename E>
void CheckHolder(const CodedVocabulary& vocabulary, bool lowerCaseMatches = false)
{
  using Holder = CodedHolder<E>;
  // Codes already claimed by a parse. The set settles duplicates between rows, and it keeps a
  // padded or lower-case variant that is itself a claimed code from being treated as a stranger.
  std::set<std::string> seen;
  // Where the unknown row's own code can be parsed, it is claimed first, so another row with the
  // same code gets only the write checks. The cases below show such a clash for Image Type: value
  // 1 writes an empty text, yet an empty text reads as 0. The table must have a row for the
  // unknown value here, since the result of Find is dereferenced at once.
  if (vocabulary.unknownCodeParses)
    seen.insert(vocabulary.Find(vocabulary.unknown)->code);
  for (const CodedRow& row : vocabulary.rows) {
    if (row.value == vocabulary.unknown)
      continue;
    SCOPED_TRACE(std::string("code '") + row.code + "'");
    // Built from the value, so no text was read and both strings have to come from the table row.
    // These checks run even for a row whose code repeats an earlier one, because writing is not
    // affected by the duplicate.
    CodedStringDataType<E> fromValue(static_cast<E>(row.value));
    EXPECT_EQ(fromValue.ToString(), row.code);
    EXPECT_EQ(fromValue.ToDescription(), std::string("'") + row.code + "' (" + row.name + ")");
    if (!seen.insert(row.code).second)
      continue; // an earlier row holds the same code and wins the parse
    CodedStringDataType<E> read(std::string(row.code));
    EXPECT_EQ(read.GetValue(), row.value);
    EXPECT_FALSE(read.IsNull());
    EXPECT_EQ(read.ToString(), row.code);

    // Matching is exact, so one blank on either side must turn a known code into an unknown one:
    // for Laterality, "R " reads as 0 and keeps its blank.
    std::vector<std::string> strangers = {std::string(row.code) + " ", " " + std::string(row.code)};
    const std::string lower = ToLowerCopy(row.code);
    // A code without letters, such as "0040", has no separate lower-case form, and a vocabulary
    // that ignores case reads the lower-case form as the known code. Neither may be added as a
    // stranger.
    if (lower != row.code && !lowerCaseMatches)
      strangers.push_back(lower);
    for (const std::string& text : strangers) {
      if (seen.count(text) != 0)
        continue;
      CodedStringDataType<E> unknown(text);
      EXPECT_EQ(unknown.GetValue(), Holder::Unknown) << "'" << text << "'";
      // The text comes back exactly as read, blanks and case included, so a code that the table
      // lacks is not altered by a read and a write.
      EXPECT_EQ(unknown.ToString(), text);
    }
  }
  // Relies on no vocabulary having this text as a code.
  CodedStringDataType<E> stranger(std::string("Not-A-Code"));
  EXPECT_EQ(stranger.GetValue(), Holder::Unknown);
  EXPECT_EQ(stranger.ToString(), "Not-A-Code");
  // The quoted part is the raw text and the bracketed part is the name of the unknown value, so
  // the description still shows which code was not recognised.
  EXPECT_EQ(stranger.ToDescription(), "'Not-A-Code' (" + vocabulary.Name(vocabulary.unknown) + ")");
  // A new value holds the default; clearing empties the raw text but keeps present.
  CodedStringDataType<E> fresh;
  // A new holder is null and yet returns the default value, so GetValue alone cannot tell a
  // missing value from one that was set.
  EXPECT_TRUE(fresh.IsNull());
  EXPECT_EQ(fresh.GetValue(), Holder::Default);
  // Setting the flag first is what lets the check after Clear show that Clear leaves it alone.
  stranger.SetPresent(true);
  stranger.Clear();
  EXPECT_TRUE(stranger.IsPresent());
  EXPECT_EQ(stranger.GetRawText(), "");
  // The holder had the unknown value before Clear, so where default and unknown differ this proves
  // that the value is reset and not only the text. For ProcessingStepId the two are the same.
  EXPECT_EQ(stranger.GetValue(), Holder::Default);
}

// One vocabulary's run of CheckHolder. Each instance of the template works on a different enum
// type, so the call is wrapped in a function without arguments to let all of them sit in one
// array.
struct HolderCase
{
  const char* name;
  std::function<void()> check;
  size_t rows;
};

TEST(CodedVocabulary, EveryStringHolderRoundTripsItsCodes)
{
  // Each entry must pair an enum with its own table, because CheckHolder casts the row values to
  // that enum without checking them. Transfer Status passes true because it ignores case when
  // reading: "success" is accepted and written as "Success". The leading :: takes ProcessingStepId
  // from the global namespace.
  const HolderCase cases[] = {
      {"ImageType", [] { CheckHolder<ImageType::Enum>(ImageType::Vocabulary); }, 150},
      {"CollimatorShape", [] { CheckHolder<CollimatorShape::Enum>(CollimatorShape::Vocabulary); },
       4},
      {"Laterality", [] { CheckHolder<Laterality::Enum>(Laterality::Vocabulary); }, 5},
      {"VOILUTFunction", [] { CheckHolder<VOILUTFunction::Enum>(VOILUTFunction::Vocabulary); }, 3},
      {"ModalityLUTType", [] { CheckHolder<ModalityLUTType::Enum>(ModalityLUTType::Vocabulary); },
       4},
      {"DetectorType", [] { CheckHolder<DetectorType::Enum>(DetectorType::Vocabulary); }, 5},
      {"PixelPresentation",
       [] { CheckHolder<PixelPresentation::Enum>(PixelPresentation::Vocabulary); }, 4},
      {"VolumetricProperties",
       [] { CheckHolder<VolumetricProperties::Enum>(VolumetricProperties::Vocabulary); }, 5},
      {"VolumeBasedCalculationTechnique",
       [] {
         CheckHolder<VolumeBasedCalculationTechnique::Enum>(
             VolumeBasedCalculationTechnique::Vocabulary);
       },
       9},
      {"AlgorithmType", [] { CheckHolder<AlgorithmType::Enum>(AlgorithmType::Vocabulary); }, 3},
      {"ViewPosition", [] { CheckHolder<ViewPosition::Enum>(ViewPosition::Vocabulary); }, 9},
      {"PresentationLUTShape",
       [] { CheckHolder<PresentationLUTShape::Enum>(PresentationLUTShape::Vocabulary); }, 3},
      {"PresentationIntentType",
       [] { CheckHolder<PresentationIntentType::Enum>(PresentationIntentType::Vocabulary); }, 4},
      {"PositionerType", [] { CheckHolder<PositionerType::Enum>(PositionerType::Vocabulary); }, 8},
      {"PixelSpacingCalibrationType",
       [] {
         CheckHolder<PixelSpacingCalibrationType::Enum>(PixelSpacingCalibrationType::Vocabulary);
       },
       3},
      {"PixelIntensityRelationship",
       [] {
         CheckHolder<PixelIntensityRelationship::Enum>(PixelIntensityRelationship::Vocabulary);
       },
       3},
      {"PatientPosition", [] { CheckHolder<PatientPosition::Enum>(PatientPosition::Vocabulary); },
       9},
      {"Modality", [] { CheckHolder<Modality::Enum>(Modality::Vocabulary); }, 54},
      {"LossyCompressionMethod",
       [] { CheckHolder<LossyCompressionMethod::Enum>(LossyCompressionMethod::Vocabulary); }, 5},
      {"PatientOrientation",
       [] { CheckHolder<PatientOrientation::Enum>(PatientOrientation::Vocabulary); }, 7},
      {"PhotometricInterpretation",
       [] { CheckHolder<PhotometricInterpretation::Enum>(PhotometricInterpretation::Vocabulary); },
       14},
      {"Sex", [] { CheckHolder<Sex::Enum>(Sex::Vocabulary); }, 4},
      {"PanoramicImageType",
       [] { CheckHolder<PanoramicImageType::Enum>(PanoramicImageType::Vocabulary); }, 14},
      {"PanoramicAcquisitionMode",
       [] { CheckHolder<PanoramicAcquisitionMode::Enum>(PanoramicAcquisitionMode::Vocabulary); },
       6},
      {"ImageLayerPosition",
       [] { CheckHolder<ImageLayerPosition::Enum>(ImageLayerPosition::Vocabulary); }, 4},
      {"DentalArchType", [] { CheckHolder<DentalArchType::Enum>(DentalArchType::Vocabulary); }, 6},
      {"DentalArchShape", [] { CheckHolder<DentalArchShape::Enum>(DentalArchShape::Vocabulary); },
       4},
      {"EquipmentCoordinateSystemIdentification",
       [] {
         CheckHolder<EquipmentCoordinateSystemIdentification::Enum>(
             EquipmentCoordinateSystemIdentification::Vocabulary);
       },
       2},
      {"DetectorActiveShape",
       [] { CheckHolder<DetectorActiveShape::Enum>(DetectorActiveShape::Vocabulary); }, 4},
      {"ConversionType", [] { CheckHolder<ConversionType::Enum>(ConversionType::Vocabulary); }, 8},
      {"ContentQualification",
       [] { CheckHolder<ContentQualification::Enum>(ContentQualification::Vocabulary); }, 4},
      {"BodyPart", [] { CheckHolder<BodyPart::Enum>(BodyPart::Vocabulary); }, 26},
      {"TransferStatus",
       [] { CheckHolder<TransferStatus::Enum>(TransferStatus::Vocabulary, true); }, 8},
      {"ProcessingStepId",
       [] { CheckHolder<::ProcessingStepId::Enum>(::ProcessingStepId::Vocabulary); }, 8},
  };
  for (const auto& c : cases) {
    // Nests with the trace inside CheckHolder, so a failure in the row loop names both the
    // vocabulary and the code of the row.
    SCOPED_TRACE(c.name);
    c.check();
  }
  // CheckHolder visits only the rows that exist, so a row dropped from a table would not fail
  // there. These fixed sizes catch that for the two tables, and must be changed together with
  // them.
  EXPECT_EQ(ImageType::Vocabulary.rows.size(), 150u);
  EXPECT_EQ(Modality::Vocabulary.rows.size(), 54u);
  for (const auto& c : cases)
    EXPECT_GT(c.rows, 0u) << c.name;
}

// One text to read, with the number, the written code and the description expected from it. The
// functions hide the enum type, so cases of different vocabularies fit into one array.
struct ReadCase
{
  const char* label;
  std::function<std::string(const std::string&)> write; // FromString, then ToString
  std::function<std::string(const std::string&)> describe;
  std::function<int32_t(const std::string&)> value;
  const char* text;
  // The enum value as a plain integer, which makes the field usable for every enum.
  int32_t expected;
  // Equal to the text unless the vocabulary accepts another spelling of a code: "FP" reads as 1
  // and is written as "FULL".
  const char* written;
  const char* description;
};

// Builds a case for the vocabulary of E, which has to be named in the call because no argument
// depends on it. The pointers are stored as they are, so the texts must outlive the case; string
// literals do.
template <typename E>
ReadCase Read(const char* label, const char* text, int32_t expected, const char* written,
              const char* description)
{
  // The lambdas capture nothing and build a new holder on each call, so the three checks of a case
  // cannot affect one another. The initialisers are positional and must follow the field order of
  // ReadCase.
  return {label,
          [](const std::string& t) { return CodedStringDataType<E>(t).ToString(); },
          [](const std::string& t) { return CodedStringDataType<E>(t).ToDescription(); },
          [](const std::string& t) {
            return static_cast<int32_t>(CodedStringDataType<E>(t).GetValue());
          },
          text,
          expected,
          written,
          description};
}

// The quirks of individual vocabularies, spelled as the tables have them.
TEST(CodedVocabulary, ReadingCodesOfEachHolder)
{
  // The numbers are spelled out, so an enum value that shifts makes its case fail. Other spellings
  // come back as the main code: "TMJ-LA-PA" reads as 12 and writes "TMJ_LPA". Names are not codes,
  // so "Done with success" stays unknown although "success" is 5. Zero does not mean unknown
  // everywhere: for ProcessingStepId it is the pre-processing step, and unknown is -1. The escaped
  // question mark keeps two question marks and a quote from forming a trigraph.
  const ReadCase cases[] = {
      Read<Laterality::Enum>("laterality", "B", 4, "B", "'B' (Both left and right)"),
      Read<Laterality::Enum>("laterality", "b", 0, "b", "'b' (Unknown)"),
      Read<Laterality::Enum>("laterality", "X", 0, "X", "'X' (Unknown)"),
      Read<Laterality::Enum>("padded", "R ", 0, "R ", "'R ' (Unknown)"),
      Read<Laterality::Enum>("empty", "", 0, "", "'' (Unknown)"),
      Read<ModalityLUTType::Enum>("UN", "UN", 0, "UN", "'UN' (Unknown Identifier)"),
      Read<PresentationIntentType::Enum>("empty", "", 0, "",
                                         "'' (Unknown Presentation Intent Type)"),
      Read<ImageType::Enum>("original", "ORIGINAL", 2, "ORIGINAL", "'ORIGINAL' (Original)"),
      Read<ImageType::Enum>("lower", "original", 0, "original", "'original' (Unknown ImageType)"),
      Read<ImageType::Enum>("empty", "", 0, "", "'' (Unknown ImageType)"),
      Read<ImageType::Enum>("hex", "0040", 130, "0040", "'0040' (3D Rendering)"),
      Read<ImageType::Enum>("mixed", "RedFree", 145, "RedFree",
                            "'RedFree' (RedFree - Green Illumination)"),
      Read<ImageType::Enum>("X", "X", 0, "X", "'X' (Unknown ImageType)"),
      Read<CollimatorShape::Enum>("circular", "CIRCULAR", 2, "CIRCULAR",
                                  "'CIRCULAR' (Circular Collimator Shape)"),
      Read<ViewPosition::Enum>("AP", "AP", 1, "AP", "'AP' (Anterior//Posterior)"),
      Read<PatientPosition::Enum>("unknown", "XYZ", 0, "XYZ", "'XYZ' (Unknown Body Part)"),
      Read<Modality::Enum>("IO", "IO", 26, "IO", "'IO' (Intra_oral Radiography)"),
      Read<Modality::Enum>("io", "io", 0, "io", "'io' (Unknown Modality)"),
      Read<Modality::Enum>("??", "??", 0, "??", "'?\?' (Unknown Modality)"),
      Read<Modality::Enum>("DS", "DS", 40, "DS",
                           "'DS' (Digital Substraction Angiography (retired))"),
      Read<Modality::Enum>("CP", "CP", 49, "CP", "'CP' (Culposcopy (retired))"),
      Read<Modality::Enum>("MS", "MS", 53, "MS",
                           "'MS' (Magnetic resonance spectroscopy (retired))"),
      Read<PanoramicImageType::Enum>("primary", "FULL", 1, "FULL", "'FULL' (Full Panoramic)"),
      Read<PanoramicImageType::Enum>("alternative", "FP", 1, "FULL", "'FULL' (Full Panoramic)"),
      Read<PanoramicImageType::Enum>("lower", "full", 0, "full", "'full' (Unknown)"),
      Read<PanoramicImageType::Enum>("dashed", "TMJ-LA-PA", 12, "TMJ_LPA",
                                     "'TMJ_LPA' (Lateral and Posterior/Anterior Temporomandibular "
                                     "Joint)"),
      Read<DentalArchType::Enum>("alternative", "UD", 5, "USER_DEFINED",
                                 "'USER_DEFINED' (User defined Dental Arch Size)"),
      Read<DentalArchShape::Enum>("??", "??", 0, "??", "'?\?' (Unknown)"),
      Read<PhotometricInterpretation::Enum>("ybr", "YBR_FULL", 8, "YBR_FULL",
                                            "'YBR_FULL' (Luminance/Chrominance Full)"),
      // A newer term is kept as read instead of turning into "??".
      Read<PhotometricInterpretation::Enum>("newer", "YBR_FULL_420", 0, "YBR_FULL_420",
                                            "'YBR_FULL_420' (Unknown Photometric Interpretation)"),
      Read<Sex::Enum>("M", "M", 1, "M", "'M' (Male)"),
      Read<Sex::Enum>("??", "??", 0, "??", "'?\?' (Unknown)"),
      Read<Sex::Enum>("lower", "m", 0, "m", "'m' (Unknown)"),
      Read<EquipmentCoordinateSystemIdentification::Enum>("iso", "ISOCENTER", 1, "ISOCENTER",
                                                          "'ISOCENTER' (Iso Center)"),
      Read<EquipmentCoordinateSystemIdentification::Enum>("lower", "isocenter", 0, "isocenter",
                                                          "'isocenter' (Unknown)"),
      Read<ContentQualification::Enum>("research", "RESEARCH", 2, "RESEARCH", "'RESEARCH' ()"),
      Read<BodyPart::Enum>("jaw", "JAW", 25, "JAW", "'JAW' (Jaw)"),
      Read<BodyPart::Enum>("unknown", "TOOTH", 0, "TOOTH", "'TOOTH' (Unknown Body Part)"),
      Read<LossyCompressionMethod::Enum>("jpeg-ls", "ISO_14495_1", 2, "ISO_14495_1",
                                         "'ISO_14495_1' (JPEG-LS Near-lossless Compression)"),
      Read<TransferStatus::Enum>("lower", "success", 5, "Success", "'Success' (Done with success)"),
      Read<TransferStatus::Enum>("upper", "IN PROGRESS", 2, "In progress",
                                 "'In progress' (In progress)"),
      Read<TransferStatus::Enum>("description", "Done with success", 0, "Done with success",
                                 "'Done with success' (Unknown)"),
      Read<TransferStatus::Enum>("word", "unknown", 0, "unknown", "'unknown' (Unknown)"),
      Read<::AlgorithmId::Enum>("generic", "GAUSSIAN_200", 10005, "GAUSSIAN_200",
                                "'GAUSSIAN_200' (Gaussian 200)"),
      Read<::AlgorithmId::Enum>("lut", "CEPHV2BONE", 20031, "CEPHV2BONE",
                                "'CEPHV2BONE' (Ceph-V2 bone density LUT)"),
      Read<::AlgorithmId::Enum>("lower", "gaussian_200", 0, "gaussian_200",
                                "'gaussian_200' (Invalid AlgorithmId)"),
      Read<::AlgorithmId::Enum>("blank", "CRPANOBEST", 20023, "CRPANOBEST",
                                "'CRPANOBEST' (CR Panoramic best )"),
      Read<::AlgorithmId::Enum>("lUT", "PANOLINEAR", 20016, "PANOLINEAR",
                                "'PANOLINEAR' (Pano linear lUT)"),
      Read<::ProcessingStepId::Enum>("step 0", "PREPROCESSING", 0, "PREPROCESSING",
                                     "'PREPROCESSING' (Pre-processing step)"),
      Read<::ProcessingStepId::Enum>("unknown", "DENOISE", -1, "DENOISE",
                                     "'DENOISE' (Invalid ProcessingStepId)"),
  };
  for (const auto& c : cases) {
    // Labels such as "lower" and "empty" repeat between vocabularies, so the text is added to tell
    // the cases apart.
    SCOPED_TRACE(std::string(c.label) + " '" + c.text + "'");
    EXPECT_EQ(c.value(c.text), c.expected);
    EXPECT_EQ(c.write(c.text), c.written);
    EXPECT_EQ(c.describe(c.text), c.description);
  }
}

// Writes a holder built from a number. The cast lets a caller pass a number that has no row, which
// reading a text cannot produce.
template <typename E>
std::string Written(int32_t value)
{
  return CodedStringDataType<E>(static_cast<E>(value)).ToString();
}

// The counterpart of Written for descriptions; it also shows the name, which tells apart values
// whose codes are both empty.
template <typename E>
std::string Described(int32_t value)
{
  return CodedStringDataType<E>(static_cast<E>(value)).ToDescription();
}

// Values outside the tables, which only construction from a value produces.
TEST(CodedVocabulary, ValuesOutsideTheTables)
{
  // No text was read, so there is no raw text to write and the vocabulary's own fallback appears.
  // It differs between them: "UN" here, an empty code for Sex, and the word "Unknown" for
  // DetectorActiveShape.
  EXPECT_EQ(Written<ModalityLUTType::Enum>(5), "UN");
  EXPECT_EQ(Described<ModalityLUTType::Enum>(5), "'UN' (Unknown Identifier)");
  EXPECT_EQ(Described<VOILUTFunction::Enum>(9), "'' (Unknown Function)");
  // The name can be empty too, so code that shows descriptions has to cope with empty brackets.
  EXPECT_EQ(Described<Laterality::Enum>(9), "'' ()");
  // 4 is the row count listed for this vocabulary above, which makes it the first value past a
  // table numbered from 0. The values 150, 54 and 8 test the same edge for Image Type, Modality
  // and Transfer Status.
  EXPECT_EQ(Described<CollimatorShape::Enum>(4), "'' ()");
  EXPECT_EQ(Described<ImageType::Enum>(150), "'' ()");
  // This value does have a name of its own but an empty code, so only the description separates it
  // from a value outside the table. Value 1 of PresentationIntentType behaves the same way.
  EXPECT_EQ(Described<ImageType::Enum>(1), "'' (Empty (but required) value)");
  EXPECT_EQ(Described<PresentationIntentType::Enum>(1), "'' (Default Intent based on SOP Class)");
  EXPECT_EQ(Described<PixelSpacingCalibrationType::Enum>(7), "'' (Unknown)");
  EXPECT_EQ(Described<DetectorActiveShape::Enum>(7), "'Unknown' (Unknown)");
  EXPECT_EQ(Described<EquipmentCoordinateSystemIdentification::Enum>(2), "'' ()");
  EXPECT_EQ(Described<Modality::Enum>(54), "'' (Unknown Modality)");
  EXPECT_EQ(Described<Sex::Enum>(9), "'' (Unknown)");
  EXPECT_EQ(Described<TransferStatus::Enum>(8), "'' ()");
  // Algorithm ids lie in separate ranges, so a number between two known ids, here 10011 and 20001,
  // can still have no name.
  EXPECT_EQ(Described<::AlgorithmId::Enum>(10013), "'' (Invalid AlgorithmId)");
  EXPECT_EQ(Described<::ProcessingStepId::Enum>(7), "'' (Invalid ProcessingStepId)");
  EXPECT_EQ(Described<LossyCompressionMethod::Enum>(2),
            "'ISO_14495_1' (JPEG-LS Near-lossless Compression)");
  // The raw text of an unknown code survives a copy.
  CodedStringDataType<Modality::Enum> read(std::string("ZZ"));
  // The enum value of an unknown code is the same whatever was read, so a copy that carried only
  // the value would lose "ZZ". Assignment is checked separately, onto a holder that already has
  // its default.
  CodedStringDataType<Modality::Enum> copy(read);
  EXPECT_EQ(copy.ToString(), "ZZ");
  CodedStringDataType<Modality::Enum> assigned;
  assigned = read;
  EXPECT_EQ(assigned.ToString(), "ZZ");
}

// Defaults are set per vocabulary, and a null holder still writes the code of its default: "O" for
// Sex and "New" for Transfer Status. Callers that must not write a missing value have to ask
// IsNull first.
TEST(CodedVocabulary, DefaultsOfNewValues)
{
  CodedStringDataType<Sex::Enum> sex;
  EXPECT_EQ(sex.GetValue(), Sex::O);
  EXPECT_EQ(sex.ToString(), "O");
  EXPECT_TRUE(sex.IsNull());
  CodedStringDataType<TransferStatus::Enum> status;
  EXPECT_EQ(status.ToString(), "New");
  CodedStringDataType<::ProcessingStepId::Enum> step;
  // Here the default is the unknown value itself, because 0 is already a real step. Its code is
  // empty, so nothing misleading is written.
  EXPECT_EQ(step.GetValue(), ::ProcessingStepId::Unknown);
  EXPECT_EQ(step.ToDescription(), "'' (Invalid ProcessingStepId)");
  // A new Laterality holder must not compare equal to Unknown. The second check, with equal
  // values, shows that the operator is not simply true for every holder.
  EXPECT_TRUE(CodedStringDataType<Laterality::Enum>() != Laterality::Unknown);
  EXPECT_FALSE(CodedStringDataType<Laterality::Enum>(Laterality::R) != Laterality::R);
}

TEST(CodedVocabulary, HolderFunctions)
{
  // Group 0 takes both the unknown status and a number past the table, so a cast from bad data
  // does not land in a real group. Canceled and Error share group 2, while Suspended is in group
  // 1.
  EXPECT_EQ(TransferStatusGroup(TransferStatus::Unknown), 0);
  EXPECT_EQ(TransferStatusGroup(static_cast<TransferStatus::Enum>(8)), 0);
  EXPECT_EQ(TransferStatusGroup(TransferStatus::Suspended), 1);
  EXPECT_EQ(TransferStatusGroup(TransferStatus::Canceled), 2);
  EXPECT_EQ(TransferStatusGroup(TransferStatus::Error), 2);
  // In 4:2:2 sampling two neighbouring pixels have two luminance values but share one pair of
  // colour values: 4 values for 2 pixels, so 2 per pixel. RGB stores 3 for each pixel.
  EXPECT_EQ(PhotometricInterpretationValuesPerPixel(PhotometricInterpretation::YBR_FULL_422), 2);
  EXPECT_EQ(PhotometricInterpretationValuesPerPixel(PhotometricInterpretation::RGB), 3);
  // A value outside the table gives 0, so a caller must test the result before dividing by it.
  EXPECT_EQ(
      PhotometricInterpretationValuesPerPixel(static_cast<PhotometricInterpretation::Enum>(14)), 0);
  EXPECT_EQ(PhotometricInterpretationDescription(PhotometricInterpretation::MONOCHROME2),
            "Monochrome Image Plane - min Black");
  EXPECT_EQ(SexDescription(Sex::F), "Female");
  EXPECT_EQ(ModalityDescription(Modality::PX), "Panoramic X-Ray");
  EXPECT_EQ(ModalityDescription(static_cast<Modality::Enum>(60)), "Unknown Modality");
  EXPECT_TRUE(IsRetiredModality(Modality::DS));
  EXPECT_FALSE(IsRetiredModality(Modality::IO));
  // Pins the numbers behind the enumerators, so inserting one earlier in the enum without
  // adjusting the values fails here.
  EXPECT_EQ(Modality::DX, 24);
  EXPECT_EQ(Modality::PX, 27);
  // The second argument is returned for profile 0 only among these three calls; 4 gives an empty
  // text instead of the fallback, so the two outcomes can be told apart.
  EXPECT_EQ(MediaApplicationProfileToCodeString(0, "X"), "X");
  EXPECT_EQ(MediaApplicationProfileToCodeString(2, "X"), "STD-GEN-DVD-RAM");
  EXPECT_EQ(MediaApplicationProfileToCodeString(4, "X"), "");
}

// The filter factory's names: exact, case-sensitive, each range on its own.
TEST(CodedVocabulary, FilterNames)
{
  // Parse returns the plain id, and 0 when no name matches, as the lower-case spelling shows.
  EXPECT_EQ(::AlgorithmId::Parse("ROTATE_90L"), 10011);
  EXPECT_EQ(::AlgorithmId::Parse("ZEP5PERIO"), 20001);
  EXPECT_EQ(::AlgorithmId::Parse("zep5perio"), 0);
  EXPECT_EQ(::AlgorithmId::Parse("COLOR2"), 20049);
  // CodeText goes the other way and returns its second argument when the id has no name. 20050 is
  // one past COLOR2 at 20049, so "Y" comes back.
  EXPECT_EQ(::AlgorithmId::CodeText(static_cast<::AlgorithmId::Enum>(20033), "X"), "CEPHV3LINEAR");
  EXPECT_EQ(::AlgorithmId::CodeText(static_cast<::AlgorithmId::Enum>(10001), "X"), "ENHANCEFILTER");
  EXPECT_EQ(::AlgorithmId::CodeText(static_cast<::AlgorithmId::Enum>(20050), "Y"), "Y");
}

// Image Type is multi-valued: positions and unknown codes survive a read and a write.
TEST(CodedVocabulary, MultiValuedImageType)
{
  MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, unsigned int> imageType;
  // The count covers positions, not filled values. In C++ source each separator is written as two
  // backslashes, so the text has ORIGINAL at 0, PRIMARY at 1, nothing at 2 and custom at 3, which
  // makes 4.
  EXPECT_EQ(imageType.FromString("ORIGINAL\\PRIMARY\\\\custom"), 4);
  EXPECT_EQ(imageType[0].GetValue(), ImageType::ORIGINAL);
  // The empty position has no entry, but writing must still put its separator back, or custom
  // would move from position 3 to 2.
  EXPECT_FALSE(imageType.Contains(2));
  EXPECT_EQ(imageType.ToString("\\"), "ORIGINAL\\PRIMARY\\\\custom");
  EXPECT_EQ(imageType.ToDescription("\\"),
            "'ORIGINAL' (Original)\\'PRIMARY' (Primary)\\\\'custom' (Unknown ImageType)");
}

// Unknown and known codes keep their positions: {0: "A" (unknown), 2: "B" (both sides)}.
TEST(CodedVocabulary, MultiValuedUnknownCodesKeepPositions)
{
  MultiCodedStringDataType<CodedStringDataType<Laterality::Enum>, unsigned int> codes;
  // Three positions are read but only two are stored, so the result of FromString and GetCount
  // differ whenever a position is empty.
  EXPECT_EQ(codes.FromString("A\\\\B"), 3);
  // An assertion, so the test stops before it indexes entries that may not be there.
  ASSERT_EQ(codes.GetCount(), 2u);
  EXPECT_EQ(codes[0].GetRawText(), "A");
  // The index is the position in the text and not the rank among stored entries: 2 is valid
  // although only two entries exist.
  EXPECT_EQ(codes[2].GetRawText(), "B");
  EXPECT_EQ(codes.ToString("\\"), "A\\\\B");
  EXPECT_EQ(codes.ToDescription("\\"), "'A' (Unknown)\\\\'B' (Both left and right)");
}

} // namespace
