// Every attribute of every row table, each given a value of its own that is not its default,
// written through type 0 and read back through types 2 and 0: what comes back is what was
// written, attribute by attribute, except where the file format keeps less (named below).
#include "foundations/datamodule/blocks/BlockAttributes.inc"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/dicom/reading/RowAttributeTables.h"
#include "foundations/dicom/writing/tests/AcquisitionRows.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

namespace {
using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using velor::dicom::writing::testing::Acquisition;
using velor::dicom::writing::testing::ReadThrough;
using velor::dicom::writing::testing::WriteThroughType0;

// Members whose value the acquisition's rows already set to match the pixels or the SOP class:
// they are compared, not changed.
const std::set<std::string> kKept = {"Modality",
                                     "SOPClass",
                                     "SamplesPerPixel",
                                     "PhotometricInterpretation",
                                     "Rows",
                                     "Columns",
                                     "BitsAllocated",
                                     "BitsStored",
                                     "HighBit",
                                     "PixelRepresentation"};

// Members that the file holds in another form, so they are not compared.
const std::map<std::string, std::string> kNotCompared = {
    {"NumberOfFrames", "written from the frames the image holds"},
    {"Solvex_PrivateCreatorID", "holds the creator the writer puts before a private group"},
    {"SpecificCharacterSet", "compared by the written texts it encodes"},
    {"ImageType", "each image kind keeps only the defined terms and count of its own"},
    {"PatientsAddress", "texts are read only from a multi-valued attribute; this one has VM 1"},
    {"SourceApplicationEntityTitle", "a new file's meta information has none"},
    {"PrivateInformationCreatorUID", "written only beside private information, which a new "
                                     "file's meta information has none of"},
    {"PrivateInformation", "a new file's meta information has none"}};

// An empty left side adds no separator, so a list can be built up from an empty string: "" and
// "0=5" give "0=5", and joining "1=6" to it gives "0=5\1=6".
std::string Join(const std::string& a, const std::string& b)
{
  return a.empty() ? b : a + "\\" + b;
}

// A code of the vocabulary that is neither its default nor its unknown value, picked by seed.
template <typename V>
bool SetSomeCode(V& value, int seed)
{
  using E = std::remove_cvref_t<decltype(value.GetValue())>;
  // The codes are gathered in rising order, so one seed picks the same code in every run, as the
  // golden files need.
  std::vector<E> codes;
  for (int i = 0; i < 1000; ++i) {
    const E e = static_cast<E>(i);
    // A default or unknown code could come back from a reader that had lost the value, so neither
    // would prove anything.
    if (e == CodedHolder<E>::Default || e == CodedHolder<E>::Unknown)
      continue;
    // Most numbers up to 999 need not name a code. A candidate counts only if its written form
    // parses back to the same code, which is also what the file has to manage.
    V probe;
    probe.SetValue(e);
    bool known = false;
    // Vocabularies coded as numbers are parsed from the number, the others from their text.
    if constexpr (std::is_same_v<V, CodedNumberDataType<E>>)
      known = CodedHolder<E>::Parse(static_cast<int32_t>(e)) == e;
    else
      known = CodedHolder<E>::Parse(probe.ToString()) == e;
    if (known)
      codes.push_back(e);
  }
  if (codes.empty())
    return false;
  // The seed wraps round the list: with three codes, seed 7 takes index 1, the second code.
  value.SetValue(codes[static_cast<size_t>(seed) % codes.size()]);
  return true;
}

// Declared ahead because FillList and Fill call each other: a list is filled element by element,
// and an element can have any of the value types Fill knows.
template <typename V>
void Fill(V& value, int seed, bool dateOnly);

// Gives elements 0 to count - 1 successive seeds, so that an exchange of two elements can be seen:
// seed 5 with a count of 3 uses 5, 6 and 7. Elements are not of a date-only kind.
template <typename V>
void FillList(V& list, int seed, size_t count)
{
  using Map = std::remove_cvref_t<decltype(list.GetElements())>;
  using Index = typename Map::key_type;
  for (size_t i = 0; i < count; ++i)
    Fill(list[static_cast<Index>(i)], seed + static_cast<int>(i), false);
  list.SetPresent(true);
}

// A value of its own for every value type of the tables.
template <typename V>
void Fill(V& value, int seed, bool dateOnly)
{
  // The first matching branch wins. Tests for one exact type stand before those that only ask
  // which methods a type has, since a type may pass several of them.
  const std::string n = std::to_string(seed);
  if constexpr (std::is_same_v<V, BooleanDataType>) {
    value.SetValue(true);
  } else if constexpr (std::is_same_v<V, MultiCharSetDataType>) {
    value.FromString("ISO_IR 100");
  } else if constexpr (std::is_same_v<V, PersonNameDataType>) {
    value.SetEncodedValue(MultiCharSetDataType(CharSet::Default), "Name" + n + "^Given" + n);
  } else if constexpr (std::is_same_v<V, DateTimeDataType>) {
    // The day runs from 10 to 27, so it has two digits and exists in March. Seed 20 gives 10 + 20
    // % 18 = 12.
    const std::string day = std::to_string(10 + seed % 18);
    // The hour runs from 10 to 19 by the seed's last digit: seed 20 gives 2019-03-12 10:30:45, and
    // the date alone for a date-only member.
    if (dateOnly)
      value.Parse("201903" + day, DateTimeDataType::Date);
    else
      value.ParseDateTime("201903" + day + "1" + std::to_string(seed % 10) + "3045");
  } else if constexpr (std::is_same_v<V, UIDDataType>) {
    value.SetValue("2.25.4719306.99." + n);
  } else if constexpr (std::is_same_v<V, StringDataType>) {
    value.SetValue("LABEL" + n);
  } else if constexpr (std::is_base_of_v<WStringDataType, V>) {
    value.SetText("Text " + n);
  } else if constexpr (std::is_same_v<V, PatientOrientationSetDataType>) {
    value.FromString(seed % 2 == 0 ? "A" : "R");
  } else if constexpr (std::is_same_v<V, ImageZoneDataType>) {
    // Position and width get different numbers, so that exchanging them is noticed: seed 5 gives 5
    // and 105.
    value.Position.SetValue(seed);
    value.Width.SetValue(seed + 100);
  } else if constexpr (requires { value.GetRows(); }) {
    // A matrix is filled completely, 16 elements for one of 4 by 4. The DX controller drops an
    // equipment mapping matrix that has a gap, and nothing would be left to compare.
    FillList(value, seed, value.GetRows() * value.GetColumns());
  } else if constexpr (std::is_same_v<V, decltype(IoImageDataRow::Solvex_ZepEasyPosInformation)>) {
    // This member's type takes six elements. The test has to come before the general one for
    // lists, which would give it two.
    FillList(value, seed, 6);
  } else if constexpr (requires { value.GetElements(); }) {
    // Two elements are the fewest that show whether separator and order survive.
    FillList(value, seed, 2);
  } else if constexpr (requires {
                         CodedHolder<std::remove_cvref_t<decltype(value.GetValue())>>::Default;
                       }) {
    // The assertion leaves only this call of Fill. The test goes on with the member unfilled and
    // is reported as failed.
    ASSERT_TRUE(SetSomeCode(value, seed));
  } else if constexpr (std::is_same_v<V, NumberDataType<double>>) {
    // Whole thousands: the tube current in uA comes back from its value in mA.
    value.SetValue(1000.0 * seed);
  } else {
    value.SetValue(static_cast<std::remove_cvref_t<decltype(value.GetValue())>>(seed));
  }
}

// The value as the test compares it; dates of a date-only kind by their date.
template <typename V>
std::string Describe(const V& value, bool dateOnly)
{
  if constexpr (std::is_same_v<V, PersonNameDataType>) {
    // Both sides are encoded with the default character set, so the one the file declares has no
    // part in the comparison.
    return value.GetEncodedValue(MultiCharSetDataType(CharSet::Default));
  } else if constexpr (std::is_same_v<V, DateTimeDataType>) {
    // A date-only attribute has no place for a time of day in the file, so only the date is
    // formatted on both sides.
    return value.IsNull()
               ? "<null>"
               : value.Format(dateOnly ? DateTimeDataType::Date : DateTimeDataType::DateAndTime);
  } else if constexpr (std::is_base_of_v<StringDataType, V>) {
    return value.IsNull() ? "<null>" : value.GetValue();
  } else if constexpr (std::is_base_of_v<WStringDataType, V>) {
    return value.IsNull() ? "<null>" : value.GetText(velor::core::Charset::Utf8);
  } else if constexpr (std::is_same_v<V, ImageZoneDataType>) {
    return value.ToDescription();
  } else if constexpr (requires { value.GetElements(); }) {
    std::string text;
    // The index is part of the text, so an element that moved or went missing shows even if the
    // remaining values agree: integers 5 and 6 read "0=5\1=6".
    for (const auto& [index, element] : value.GetElements())
      text = Join(text, std::to_string(static_cast<int>(index)) + "=" + Describe(element, false));
    return text.empty() ? "<none>" : text;
  } else if constexpr (requires { value.ToString(std::ios_base::fmtflags()); }) {
    if (value.IsNull())
      return "<null>";
    // Numbers are compared as a stream prints them, with six significant digits for floating
    // point. Rounding beyond that in the file's decimal text is no difference.
    std::ostringstream out;
    out << value.GetValue();
    return out.str();
  } else {
    return value.IsNull() ? "<null>" : value.ToString();
  }
}

// The kinds of the tables as types: the members read and written by hand (sequences, groups,
// blocks) and those with no attribute are left out when the code is made.
namespace kinds {
// The flag is a compile-time constant, so Filler and Comparer drop their bodies for members whose
// types Fill and Describe could not handle. VISIT_MEMBER builds the struct's name from the kind in
// the table, so a kind without a struct here does not compile.
template <bool Compared>
struct Kind
{
  static constexpr bool compared = Compared;
};
struct Value : Kind<true>
{
};
struct Text : Kind<true>
{
};
struct DateTime : Kind<true>
{
};
struct DateTimeWriteDate : Kind<true>
{
};
struct Date : Kind<true>
{
};
struct ReadOnly : Kind<true>
{
};
struct WriteOnly : Kind<true>
{
};
// Members of this kind and of Local still reach the visitors but are neither filled nor compared.
struct Own : Kind<false>
{
};
struct Local : Kind<false>
{
};
} // namespace kinds

// Filler and Comparer both ask this function, so a member is given and compared in the same form.
// The names arrive as plain characters from the macro and are wrapped in string_view to compare
// their content, not their addresses.
constexpr bool IsDateOnly(const char* kind, const char* member)
{
  // A date kind is given a date only; the birth and calibration times are not written.
  return std::string_view(kind) == "Date" || std::string_view(kind) == "DateTimeWriteDate" ||
         std::string_view(member) == "DateOfLastDetectorCalibration";
}

// Gives every compared member of a row a value of its own.
class Filler
{
public:
  // The second value is the same object as the first, as FillRow passes one row twice; it is there
  // so that both visitors have the same form.
  template <typename V, typename K>
  void operator()(V& value, V&, const char* member, const char* kindName, K)
  {
    if constexpr (K::compared) {
      // The seed rises only for members that are really filled. A member added to a table
      // therefore shifts the values of those after it in that table, and with them the golden
      // files.
      if (kKept.count(member) == 0 && kNotCompared.count(member) == 0)
        Fill(value, ++seed_, IsDateOnly(kindName, member));
    }
  }

private:
  int seed_ = 0;
};

// Compares every compared member of a row with the row read back.
class Comparer
{
public:
  template <typename V, typename K>
  void operator()(const V& written, const V& read, const char* member, const char* kindName,
                  K) const
  {
    if constexpr (K::compared) {
      if (kNotCompared.count(member) != 0)
        return;
      const bool dateOnly = IsDateOnly(kindName, member);
      // The expected text is taken from the written row as it stands after the write.
      const std::string expected = Describe(written, dateOnly);
      // Without this check a member nobody filled would be null on both sides and pass as equal.
      EXPECT_NE(expected, "<null>") << member << " was given no value";
      EXPECT_EQ(Describe(read, dateOnly), expected) << member << " (" << kindName << ")";
    }
  }
};

// Each member of a row class's table, in two rows of that class (the same row when filling).
#define VISIT_MEMBER(member, form, kind, attribute, timeAttribute)                                 \
  visit(a.member, b.member, #member, #kind, kinds::kind{});

// Each row class's table, run over two rows of that class.
#define VISIT_TABLE(Row, table)                                                                    \
  template <typename Visit>                                                                        \
  void VisitTable(Row& a, Row& b, Visit visit)                                                     \
  {                                                                                                \
    table(VISIT_MEMBER)                                                                            \
  }
// Makes one VisitTable overload for each row class. The overload is chosen by the static type of
// the rows, not by what they are at run time, which is why the callers cast a row to each class
// whose table they want.
VELOR_ROW_TABLES(VISIT_TABLE)
#undef VISIT_TABLE

template <typename Row>
void FillRow(Row& row, Filler& fill)
{
  VisitTable(row, row, fill);
}

template <typename Row>
void CompareRow(Row& written, Row& read)
{
  Comparer compare;
  VisitTable(written, read, compare);
}

// Runs `apply` on a row as every table class it is, from the base down.
template <typename Row, typename Apply>
void AsEveryClass(Row& row, Apply apply)
{
  // The row's declared class comes first, then each derived class the row turns out to be. The
  // functor must accept all of these types, so the callers pass generic lambdas.
  apply(row);
  // Decided at compile time, so a series row is not tested against equipment classes, nor the
  // other way round. A patient or study row would get its own table alone.
  if constexpr (std::is_base_of_v<SeriesDataRow, Row>) {
    if (auto* dx = dynamic_cast<DxSeriesDataRow*>(&row))
      apply(*dx);
    if (auto* ct = dynamic_cast<CtSeriesDataRow*>(&row))
      apply(*ct);
    if (auto* cr = dynamic_cast<CrSeriesDataRow*>(&row))
      apply(*cr);
    if (auto* volume = dynamic_cast<XRay3DCraniofacialSeriesDataRow*>(&row))
      apply(*volume);
  } else if constexpr (std::is_base_of_v<EquipmentDataRow, Row>) {
    if (auto* dx = dynamic_cast<DxEquipmentDataRow*>(&row))
      apply(*dx);
    if (auto* sc = dynamic_cast<ScEquipmentDataRow*>(&row))
      apply(*sc);
  }
}

// Three tables apply to every image: instance, image and pixel block. The casts after them do not
// exclude each other, so a row that is both a DX and an intra-oral image passes through both
// tables.
void ApplyToImage(ImageDataRow& image, auto apply)
{
  apply(static_cast<InstanceDataRow&>(image));
  apply(image);
  // The pixel block is a member of the image and not one of its base classes, so a functor that
  // casts the other image to the type it is given must leave it out.
  apply(image.ImagePixel);
  if (auto* dx = dynamic_cast<DxImageDataRow*>(&image))
    apply(*dx);
  if (auto* io = dynamic_cast<IoImageDataRow*>(&image))
    apply(*io);
  if (auto* ct = dynamic_cast<CtImageDataRow*>(&image))
    apply(*ct);
  if (auto* sc = dynamic_cast<ScImageDataRow*>(&image))
    apply(*sc);
  if (auto* cr = dynamic_cast<CrImageDataRow*>(&image))
    apply(*cr);
  if (auto* volume = dynamic_cast<XRay3DCraniofacialImageDataRow*>(&image))
    apply(*volume);
}

// The items of a volume's reconstruction and acquisition sequences, one each.
void ApplyToVolumeItems(ImageDataRow& image, auto apply)
{
  // Does nothing for images of other kinds. When filling, this gives each sequence the single item
  // that the test later expects to read back.
  if (auto* volume = dynamic_cast<XRay3DCraniofacialImageDataRow*>(&image)) {
    apply(volume->XRay3DReconstructionSequence[0]);
    apply(volume->XRay3DAcquisitionSequence[0]);
  }
}

// The written file against the bytes kept for it under tests/golden: a change of a table or of
// the writer that changes a written byte is seen here. VELOR_UPDATE_GOLDEN=1 writes them anew.
void ExpectGoldenBytes(const std::string& written, const std::string& name)
{
  const std::string golden = std::string(VELOR_TEST_DIR) + "/golden/" + name;
  const std::string bytes = velor::testing::ReadFileBytes(written);
  // In this mode nothing is compared: the kept file is replaced and the function returns, so such
  // a run says nothing about a change of bytes.
  if (std::getenv("VELOR_UPDATE_GOLDEN") != nullptr) {
    velor::testing::WriteFileBytes(golden, bytes);
    return;
  }
  const std::string expected = velor::testing::ReadFileBytes(golden);
  // An empty result counts as a missing file. The assertion ends this function only, so the test
  // still goes on to read the written file back.
  ASSERT_FALSE(expected.empty()) << golden << " is missing";
  // The search stops at the end of the shorter side, so both ends must be reached. If 100 written
  // bytes are the start of 120 kept ones, the difference is reported at offset 100.
  const auto differ = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
  EXPECT_TRUE(differ.first == bytes.end() && differ.second == expected.end())
      << name << ": " << bytes.size() << " bytes written, " << expected.size()
      << " kept; the first difference at offset " << (differ.first - bytes.begin())
      << " (compare the two with dcmdump)";
}

class AttributeRoundTrip : public ::testing::Test
{
protected:
  // Removes the variable for the whole process, so the tests do not depend on the environment they
  // are started in.
  void SetUp() override { unsetenv("DataModuleLogError"); }
  velor::testing::TempSystemRoot folder_;
};

TEST_F(AttributeRoundTrip, EveryTableAttributeOfEveryImageKind)
{
  struct Case
  {
    SOPClass::Enum sopClass;
    const char* modality;
  };
  for (const Case& c :
       {Case{SOPClass::DigitalXRayImageStorage_ForPresentation, "DX"},
        Case{SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, "IO"},
        Case{SOPClass::CTImageStorage, "CT"}, Case{SOPClass::ComputedRadiographyImageStorage, "CR"},
        Case{SOPClass::SecondaryCaptureImageStorage, "OT"},
        Case{SOPClass::XRay3DCraniofacialImageStorage, "CT"}}) {
    SCOPED_TRACE(static_cast<int>(c.sopClass));
    Acquisition acquisition;
    ImageDataRow* image = acquisition.AddImage(c.sopClass, c.modality);
    ASSERT_NE(image, nullptr);
    SeriesDataRow* series = SeriesOfInstance(image);
    EquipmentDataRow* equipment = EquipmentOfInstance(image);
    ASSERT_NE(series, nullptr);
    ASSERT_NE(equipment, nullptr);
    // Filling comes after AddImage and overwrites the values given there, except for the members
    // in kKept, which must go on matching the pixels and the SOP class.
    Filler fill;
    const auto fillRow = [&fill](auto& row) { FillRow(row, fill); };
    fillRow(*acquisition.patient_);
    fillRow(*acquisition.study_);
    AsEveryClass(*series, fillRow);
    AsEveryClass(*equipment, fillRow);
    ApplyToImage(*image, fillRow);
    ApplyToVolumeItems(*image, fillRow);

    const std::string path = folder_ / (std::to_string(static_cast<int>(c.sopClass)) + ".dcm");
    ASSERT_TRUE(WriteThroughType0(image, path));
    // The golden files are named by the number of the SOP class in its enumeration, so renumbering
    // that enumeration means renaming them.
    ExpectGoldenBytes(path,
                      "every-attribute-" + std::to_string(static_cast<int>(c.sopClass)) + ".dcm");
    for (int32_t type : {DataAdapterType::SolvexFile, DataAdapterType::EtiamFile}) {
      SCOPED_TRACE(type);
      // Each adapter reads into a data set of its own, so nothing the first one found can stand in
      // for a value the second one missed.
      PatientDataSet target;
      InstanceDataRow* read = ReadThrough(type, path, target);
      ASSERT_NE(read, nullptr);
      auto* readImage = dynamic_cast<ImageDataRow*>(read);
      ASSERT_NE(readImage, nullptr);
      // The run-time class must be exactly the same; a base class or a relative would lack tables.
      // The casts of the image further down rely on this.
      ASSERT_EQ(typeid(*readImage), typeid(*image));
      SeriesDataRow* readSeries = SeriesOfInstance(read);
      EquipmentDataRow* readEquipment = EquipmentOfInstance(read);
      ASSERT_NE(readSeries, nullptr);
      ASSERT_NE(readEquipment, nullptr);
      StudyDataRow* readStudy = StudyOfSeries(readSeries);
      ASSERT_NE(readStudy, nullptr);
      CompareRow(*acquisition.study_, *readStudy);
      CompareRow(*acquisition.patient_, *PatientOfStudy(readStudy));
      AsEveryClass(*series, [&](auto& writtenAs) {
        using Row = std::remove_reference_t<decltype(writtenAs)>;
        // The read row is cast to the class whose table is being visited, as both rows need the
        // same static type. If the reader made a series of another class, the reference cast
        // throws and the test fails.
        CompareRow(writtenAs, dynamic_cast<Row&>(*readSeries));
      });
      AsEveryClass(*equipment, [&](auto& writtenAs) {
        using Row = std::remove_reference_t<decltype(writtenAs)>;
        CompareRow(writtenAs, dynamic_cast<Row&>(*readEquipment));
      });
      CompareRow(image->ImagePixel, readImage->ImagePixel);
      ApplyToImage(*image, [&](auto& writtenAs) {
        using Row = std::remove_reference_t<decltype(writtenAs)>;
        // The pixel block was compared just above. The else is needed: only a discarded branch
        // keeps the cast to a type unrelated to ImageDataRow from being compiled.
        if constexpr (std::is_same_v<Row, ImagePixelDataType>)
          return;
        else
          CompareRow(writtenAs, dynamic_cast<Row&>(*readImage));
      });
      if (auto* volume = dynamic_cast<XRay3DCraniofacialImageDataRow*>(image)) {
        auto& readVolume = dynamic_cast<XRay3DCraniofacialImageDataRow&>(*readImage);
        // The count is checked before item 0 is used, so a lost or doubled item is reported as
        // such and not as a series of differing members.
        ASSERT_EQ(readVolume.XRay3DReconstructionSequence.GetElements().size(), 1u);
        ASSERT_EQ(readVolume.XRay3DAcquisitionSequence.GetElements().size(), 1u);
        CompareRow(volume->XRay3DReconstructionSequence[0],
                   readVolume.XRay3DReconstructionSequence[0]);
        CompareRow(volume->XRay3DAcquisitionSequence[0], readVolume.XRay3DAcquisitionSequence[0]);
      }
      // The meta information a new file is given.
      DicomFileMetaInformationDataType meta(image->SOPClass, image->SOPInstanceUID,
                                            TransferSyntax::ExplicitVRLittleEndian);
      CompareRow(meta, read->FileMetaInformation);
    }
  }
}

// A grayscale presentation state: the instance's and the state's table, and its meta information.
TEST_F(AttributeRoundTrip, EveryTableAttributeOfAPresentationState)
{
  constexpr SOPClass::Enum kSopClass = SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass;
  // Only the patient and the study are taken from the acquisition. The series, equipment and state
  // are made here, as AddImage works on image rows.
  Acquisition acquisition;
  PatientDataSet& set = acquisition.set_;
  SeriesDataRow* series = set.NewSeriesRow(kSopClass);
  EquipmentDataRow* equipment = set.NewEquipmentRow(kSopClass);
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(set.NewInstanceRow(kSopClass));
  ASSERT_NE(series, nullptr);
  ASSERT_NE(equipment, nullptr);
  ASSERT_NE(state, nullptr);
  series->Modality.FromString("PR");
  series->SeriesInstanceUID.SetValue("2.25.4719306.3.9");
  equipment->Manufacturer.SetText("Solvex");
  state->SOPClass = CodedStringDataType<SOPClass::Enum>(kSopClass);
  state->SOPInstanceUID.SetValue("2.25.4719306.2.9");
  set.AddSeriesRow(acquisition.study_, series, false);
  set.AddEquipmentRow(series, equipment, false);
  set.AddInstanceRow(series, state, false);
  Filler fill;
  // Only the patient, study, instance and state tables are filled and later compared. Series and
  // equipment keep just the values set above.
  FillRow(*acquisition.patient_, fill);
  FillRow(*acquisition.study_, fill);
  FillRow(static_cast<InstanceDataRow&>(*state), fill);
  // The cast selects the table of the base class PresentationStateDataRow, since the overload goes
  // by static type.
  FillRow(static_cast<PresentationStateDataRow&>(*state), fill);

  const std::string path = folder_ / "state.dcm";
  ASSERT_TRUE(WriteThroughType0(state, path));
  ExpectGoldenBytes(path, "every-attribute-state.dcm");
  for (int32_t type : {DataAdapterType::SolvexFile, DataAdapterType::EtiamFile}) {
    SCOPED_TRACE(type);
    PatientDataSet target;
    // Casting null gives null, so the check below catches both a failed read and a row of another
    // class.
    auto* read = dynamic_cast<GrayscalePresentationStateDataRow*>(ReadThrough(type, path, target));
    ASSERT_NE(read, nullptr);
    CompareRow(static_cast<InstanceDataRow&>(*state), static_cast<InstanceDataRow&>(*read));
    CompareRow(static_cast<PresentationStateDataRow&>(*state),
               static_cast<PresentationStateDataRow&>(*read));
    StudyDataRow* readStudy = StudyOfSeries(SeriesOfInstance(read));
    ASSERT_NE(readStudy, nullptr);
    CompareRow(*acquisition.study_, *readStudy);
    CompareRow(*acquisition.patient_, *PatientOfStudy(readStudy));
    DicomFileMetaInformationDataType meta(state->SOPClass, state->SOPInstanceUID,
                                          TransferSyntax::ExplicitVRLittleEndian);
    CompareRow(meta, read->FileMetaInformation);
  }
}

} // namespace
