// Fill through the adapter of type 2, as the data source calls it (flags 0x100, frame 0), on
// pydicom's files and on CR, DX and intra-oral fixtures made with pydicom at test time: the rows
// hold pydicom's values and the frame holds dcmdump's pixel bytes. Files that outside encoders
// make are read through the adapter of type 0 as well, against the outside decoders' pixels.
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace velor::core;
namespace fs = std::filesystem;

const std::string kPydicomFiles = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
const std::string kCharsetFiles = "/usr/lib/python3/dist-packages/pydicom/data/charset_files/";

// The five rows of one file read by Fill.
struct Rows
{
  std::unique_ptr<PatientDataSet> dataSet = std::make_unique<PatientDataSet>();
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
};

struct FillResult
{
  bool filled = false;
  Status refusal;
  Rows rows;
};

// Fill through the own parser's adapter (type 2) or the access library's (type 0).
FillResult FillFile(const std::string& path, uint32_t flags = 0x100, int32_t firstFrame = 0,
                    int32_t interleave = 0, int32_t type = DataAdapterType::SolvexFile)
{
  FillResult result;
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(type, path));
  if (!adapter)
    return result;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions options = flags;
  int32_t alignment = 1;
  int32_t sopClass = 0;
  result.filled = adapter->Fill(result.rows.dataSet.get(), instances, &options, firstFrame,
                                alignment, interleave, sopClass);
  result.refusal = adapter->GetRefusal();
  Rows& rows = result.rows;
  rows.instance = instances.GetFirst();
  if (!result.filled || rows.instance == nullptr)
    return result;
  rows.dataSet->GetSeriesOfInstance(rows.instance, rows.series);
  rows.dataSet->GetStudyOfSeries(rows.series, rows.study);
  rows.dataSet->GetPatientOfStudy(rows.study, rows.patient);
  rows.dataSet->GetEquipmentOfSeries(rows.series, rows.equipment);
  return result;
}

// What pydicom reads: file -> name -> text, in one run for all files.
using PydicomTable = std::map<std::string, std::map<std::string, std::string>>;

PydicomTable PydicomValues(const std::vector<std::string>& paths,
                           const std::vector<std::string>& names)
{
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ";") + name;
  std::vector<std::string> arguments{joined};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const auto run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/dump_values.py", arguments,
                                velor::testing::ProgramOptions().SeparateErrors());
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  PydicomTable values;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find('\t');
    const size_t second = line.find('\t', first + 1);
    if (second != std::string::npos)
      values[line.substr(0, first)][line.substr(first + 1, second - first - 1)] =
          line.substr(second + 1);
  }
  return values;
}

// The whole Pixel Data as dcmdump writes it (little endian).
std::string DcmdumpPixels(const std::string& path, const fs::path& folder)
{
  fs::create_directories(folder);
  // A file without the Part-10 header is read by dcmdump as a bare data set (-f).
  const std::string head = velor::testing::ReadFileBytes(path).substr(0, 132);
  const bool partTen = head.size() == 132 && head.compare(128, 4, "DICM") == 0;
  const auto run =
      velor::testing::RunProgram({"dcmdump", partTen ? "+f" : "-f", "+W", folder.string(), path});
  EXPECT_TRUE(run.Succeeded()) << run.output;
  const fs::path raw = folder / (fs::path(path).filename().string() + ".0.raw");
  return fs::exists(raw) ? velor::testing::ReadFileBytes(raw) : std::string();
}

enum class Kind
{
  Text,
  Number,
  Date,
};

using Getter = std::function<std::optional<std::string>(const Rows&)>;

struct Check
{
  const char* name; // pydicom keyword or private tag
  Kind kind;
  Getter get;
};

template <typename V>
std::optional<std::string> Wide(const V& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.GetText(Charset::Utf8);
}

template <typename V>
std::optional<std::string> Wides(const V& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.ToText("\\", Charset::Utf8);
}

std::optional<std::string> Name(const PersonNameDataType& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.ToText("^", "=", Charset::Utf8);
}

std::optional<std::string> Names(const CoreMultiDataType<PersonNameDataType, unsigned>& value)
{
  if (value.IsNull())
    return std::nullopt;
  std::string text;
  for (const auto& [index, name] : value.GetElements())
    text += (index == 0 ? "" : "\\") + name.ToText("^", "=", Charset::Utf8);
  return text;
}

template <typename V>
std::optional<std::string> Plain(const V& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.ToString();
}

template <typename T>
std::optional<std::string> Number(const NumberDataType<T>& value)
{
  if (value.IsNull())
    return std::nullopt;
  std::ostringstream text;
  text.precision(17);
  text << value.GetValue();
  return text.str();
}

template <typename V>
std::optional<std::string> Numbers(const V& value)
{
  if (value.IsNull())
    return std::nullopt;
  std::ostringstream text;
  text.precision(17);
  uint32_t position = 0;
  for (const auto& [index, number] : value.GetElements()) {
    for (; position < static_cast<uint32_t>(index); ++position)
      text << "\\";
    text << number.GetValue();
  }
  return text.str();
}

std::optional<std::string> Date(const DateTimeDataType& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.Format(DateTimeDataType::Date);
}

template <typename Row>
const Row* As(const DataRow* row)
{
  return dynamic_cast<const Row*>(row);
}

// Every member the checks read exists on the row classes of the file's SOP class; a check whose
// row is of another class answers nothing, and pydicom must then hold nothing either.
const std::vector<Check>& Checks()
{
  static const std::vector<Check> checks = {
      {"PatientName", Kind::Text, [](const Rows& r) { return Name(r.patient->PatientsName); }},
      {"PatientID", Kind::Text, [](const Rows& r) { return Wide(r.patient->PatientID); }},
      {"PatientBirthDate", Kind::Date,
       [](const Rows& r) { return Date(r.patient->PatientsBirthDate); }},
      {"PatientSex", Kind::Text, [](const Rows& r) { return Plain(r.patient->PatientsSex); }},
      {"OtherPatientIDs", Kind::Text,
       [](const Rows& r) { return Wides(r.patient->OtherPatientIDs); }},
      {"PatientComments", Kind::Text,
       [](const Rows& r) { return Wide(r.patient->PatientComments); }},
      {"PatientSize", Kind::Number, [](const Rows& r) { return Number(r.patient->PatientsSize); }},
      {"PatientWeight", Kind::Number,
       [](const Rows& r) { return Number(r.patient->PatientsWeight); }},
      {"StudyInstanceUID", Kind::Text,
       [](const Rows& r) { return Plain(r.study->StudyInstanceUID); }},
      {"StudyDate", Kind::Date, [](const Rows& r) { return Date(r.study->StudyDate); }},
      {"ReferringPhysicianName", Kind::Text,
       [](const Rows& r) { return Name(r.study->ReferringPhysiciansName); }},
      {"StudyID", Kind::Text, [](const Rows& r) { return Wide(r.study->StudyID); }},
      {"AccessionNumber", Kind::Text, [](const Rows& r) { return Wide(r.study->AccessionNumber); }},
      {"StudyDescription", Kind::Text,
       [](const Rows& r) { return Wide(r.study->StudyDescription); }},
      {"Modality", Kind::Text, [](const Rows& r) { return Plain(r.series->Modality); }},
      {"SeriesInstanceUID", Kind::Text,
       [](const Rows& r) { return Plain(r.series->SeriesInstanceUID); }},
      {"SeriesNumber", Kind::Number, [](const Rows& r) { return Number(r.series->SeriesNumber); }},
      {"SeriesDate", Kind::Date, [](const Rows& r) { return Date(r.series->SeriesDateTime); }},
      {"SeriesDescription", Kind::Text,
       [](const Rows& r) { return Wide(r.series->SeriesDescription); }},
      {"OperatorsName", Kind::Text, [](const Rows& r) { return Names(r.series->OperatorsName); }},
      {"BodyPartExamined", Kind::Text,
       [](const Rows& r) { return Plain(r.series->BodyPartExamined); }},
      {"ViewPosition", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* cr = As<CrSeriesDataRow>(r.series);
         return cr ? Plain(cr->ViewPosition) : std::nullopt;
       }},
      {"PlateType", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* cr = As<CrSeriesDataRow>(r.series);
         return cr ? Wide(cr->PlateType) : std::nullopt;
       }},
      {"PresentationIntentType", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxSeriesDataRow>(r.series);
         return dx ? Plain(dx->PresentationIntentType) : std::nullopt;
       }},
      {"Manufacturer", Kind::Text, [](const Rows& r) { return Wide(r.equipment->Manufacturer); }},
      {"InstitutionName", Kind::Text,
       [](const Rows& r) { return Wide(r.equipment->InstitutionName); }},
      {"InstitutionAddress", Kind::Text,
       [](const Rows& r) { return Wide(r.equipment->InstitutionAddress); }},
      {"StationName", Kind::Text, [](const Rows& r) { return Wide(r.equipment->StationName); }},
      {"ManufacturerModelName", Kind::Text,
       [](const Rows& r) { return Wide(r.equipment->ManufacturersModelName); }},
      {"DeviceSerialNumber", Kind::Text,
       [](const Rows& r) { return Wide(r.equipment->DeviceSerialNumber); }},
      {"SoftwareVersions", Kind::Text,
       [](const Rows& r) { return Wides(r.equipment->SoftwareVersions); }},
      {"DetectorID", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxEquipmentDataRow>(r.equipment);
         return dx ? Wide(dx->DetectorID) : std::nullopt;
       }},
      {"SOPInstanceUID", Kind::Text,
       [](const Rows& r) { return Plain(r.instance->SOPInstanceUID); }},
      {"InstanceNumber", Kind::Number,
       [](const Rows& r) { return Number(r.instance->InstanceNumber); }},
      {"InstanceCreationDate", Kind::Date,
       [](const Rows& r) { return Date(r.instance->InstanceCreationDateTime); }},
      {"Rows", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* image = As<ImageDataRow>(r.instance);
         return image ? Number(image->ImagePixel.Rows) : std::nullopt;
       }},
      {"Columns", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* image = As<ImageDataRow>(r.instance);
         return image ? Number(image->ImagePixel.Columns) : std::nullopt;
       }},
      {"BitsStored", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* image = As<ImageDataRow>(r.instance);
         return image ? Number(image->ImagePixel.BitsStored) : std::nullopt;
       }},
      {"ImagerPixelSpacing", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         if (const auto* cr = As<CrImageDataRow>(r.instance))
           return Numbers(cr->ImagerPixelSpacing);
         if (const auto* dx = As<DxEquipmentDataRow>(r.equipment))
           return Numbers(dx->ImagerPixelSpacing);
         return std::nullopt;
       }},
      {"KVP", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         if (const auto* cr = As<CrImageDataRow>(r.instance))
           return Number(cr->KVP);
         if (const auto* dx = As<DxImageDataRow>(r.instance))
           return Number(dx->KVP);
         if (const auto* ct = As<CtImageDataRow>(r.instance))
           return Number(ct->KVP);
         return std::nullopt;
       }},
      {"0009,117B", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* cr = As<CrImageDataRow>(r.instance);
         return cr ? Wide(cr->Ilmo_HolderType) : std::nullopt;
       }},
      {"0009,117C", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* cr = As<CrImageDataRow>(r.instance);
         return cr ? Number(cr->Ilmo_HolderPosition) : std::nullopt;
       }},
      {"0009,1121", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Number(dx->Solvex_ProgramNumber) : std::nullopt;
       }},
      {"0009,1122", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Plain(dx->Solvex_ProgramUID) : std::nullopt;
       }},
      {"0009,1133", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Number(dx->Solvex_DarkValue) : std::nullopt;
       }},
      {"0009,1135", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Numbers(dx->Solvex_PositionOfSourceProjection) : std::nullopt;
       }},
      {"0009,111E", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Numbers(dx->Solvex_PositionOfIsocenterProjection) : std::nullopt;
       }},
      {"0009,1190", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Plain(dx->Solvex_PanoramicImageType) : std::nullopt;
       }},
      {"0009,1196", Kind::Text,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* dx = As<DxImageDataRow>(r.instance);
         return dx ? Wide(dx->Solvex_TrajectoryVersion) : std::nullopt;
       }},
      {"0009,1136", Kind::Number,
       [](const Rows& r) -> std::optional<std::string> {
         const auto* io = As<IoImageDataRow>(r.instance);
         return io ? Numbers(io->Solvex_ZepEasyPosInformation) : std::nullopt;
       }},
  };
  return checks;
}

std::vector<double> SplitNumbers(const std::string& text)
{
  std::vector<double> numbers;
  std::istringstream pieces(text);
  std::string piece;
  while (std::getline(pieces, piece, '\\'))
    numbers.push_back(piece.empty() ? NAN : std::stod(piece));
  return numbers;
}

std::vector<std::string> CheckNames()
{
  std::vector<std::string> names;
  for (const Check& check : Checks())
    names.push_back(check.name);
  return names;
}

void ExpectRowsEqualPydicom(const std::string& path, const Rows& rows,
                            const std::map<std::string, std::string>& expected)
{
  for (const Check& check : Checks()) {
    SCOPED_TRACE(std::string(check.name) + " of " + path);
    const std::optional<std::string> ours = check.get(rows);
    const auto found = expected.find(check.name);
    // pydicom does not know the VR of a private element in an implicit-VR file.
    if (found != expected.end() && found->second == "?")
      continue;
    if (found == expected.end() || found->second.empty()) {
      // An empty numeric element reads as 0 (the codec's documented behaviour).
      const bool emptyNumber = found != expected.end() && check.kind == Kind::Number &&
                               ours.has_value() && SplitNumbers(*ours) == std::vector<double>{0};
      EXPECT_TRUE(!ours.has_value() || ours->empty() || emptyNumber) << *ours;
      continue;
    }
    ASSERT_TRUE(ours.has_value()) << "pydicom reads " << found->second;
    if (check.kind != Kind::Number) {
      EXPECT_EQ(*ours, found->second);
      continue;
    }
    const auto want = SplitNumbers(found->second);
    const auto got = SplitNumbers(*ours);
    ASSERT_EQ(got.size(), want.size()) << *ours << " vs " << found->second;
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i])));
  }
}

// The frame's bytes as Fill left them.
std::string FrameBytes(const Rows& rows, uint32_t number)
{
  const auto* image = dynamic_cast<const ImageDataRow*>(rows.instance);
  if (image == nullptr)
    return std::string();
  const FrameContainerDataType::Frame* frame = image->ImagePixel.Frames.GetFrame(number);
  if (frame == nullptr)
    return std::string();
  std::string bytes;
  for (const auto& [key, plane] : frame->GetPlanes())
    bytes += plane->GetBytes();
  return bytes;
}

class FillOracleTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    folder_ = std::make_unique<velor::testing::TempSystemRoot>();
    const auto run = velor::testing::RunPython(
        std::string(VELOR_TEST_DIR) + "/oracle/make_fixtures.py", {folder_->File("fixtures")});
    ASSERT_TRUE(run.Succeeded()) << run.output;
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::string Fixture(const std::string& name) { return folder_->File("fixtures/" + name); }
  static fs::path Scratch(const std::string& name) { return folder_->Path() / "dumps" / name; }

  static std::unique_ptr<velor::testing::TempSystemRoot> folder_;
};

std::unique_ptr<velor::testing::TempSystemRoot> FillOracleTest::folder_;

TEST_F(FillOracleTest, FixturesFillAsPydicomAndDcmdumpReadThem)
{
  std::vector<std::string> paths;
  for (const char* name : {"cr.dcm", "dx.dcm", "io.dcm", "cr_implicit.dcm", "cr_bare.dcm",
                           "cr_bigendian.dcm", "cr_latin1.dcm"})
    paths.push_back(Fixture(name));
  const PydicomTable expected = PydicomValues(paths, CheckNames());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    FillResult result = FillFile(path);
    ASSERT_TRUE(result.filled);
    ASSERT_NE(result.rows.patient, nullptr);
    ASSERT_NE(result.rows.equipment, nullptr);
    ASSERT_EQ(expected.count(path), 1u);
    ExpectRowsEqualPydicom(path, result.rows, expected.at(path));
    const std::string pixels = DcmdumpPixels(path, Scratch(fs::path(path).filename().string()));
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(FrameBytes(result.rows, 0) == pixels) << "frame 0 differs from dcmdump's";
  }
}

TEST_F(FillOracleTest, RowClassesFollowTheSopClass)
{
  FillResult cr = FillFile(Fixture("cr.dcm"));
  FillResult io = FillFile(Fixture("io.dcm"));
  ASSERT_TRUE(cr.filled && io.filled);
  EXPECT_NE(As<CrImageDataRow>(cr.rows.instance), nullptr);
  EXPECT_NE(As<CrSeriesDataRow>(cr.rows.series), nullptr);
  EXPECT_NE(As<IoImageDataRow>(io.rows.instance), nullptr);
  EXPECT_NE(As<DxEquipmentDataRow>(io.rows.equipment), nullptr);
  // A bare data set gets its meta values from the instance, in implicit VR little endian.
  FillResult bare = FillFile(Fixture("cr_bare.dcm"));
  ASSERT_TRUE(bare.filled);
  const DicomFileMetaInformationDataType& meta = bare.rows.instance->FileMetaInformation;
  EXPECT_EQ(meta.TransferSyntaxUID.GetValue(), TransferSyntax::ImplicitVRLittleEndian);
  EXPECT_EQ(meta.MediaStorageSOPClassUID.GetValue(), SOPClass::ComputedRadiographyImageStorage);
  EXPECT_EQ(meta.MediaStorageSOPInstanceUID.GetValue(),
            bare.rows.instance->SOPInstanceUID.GetValue());
  EXPECT_EQ(bare.rows.instance->SourceFile.GetValue(), Fixture("cr_bare.dcm"));
}

TEST_F(FillOracleTest, EveryFrameOfAMultiFrameFileEqualsDcmdump)
{
  const std::string path = Fixture("cr_two_frames.dcm");
  const std::string pixels = DcmdumpPixels(path, Scratch("two"));
  ASSERT_EQ(pixels.size(), 2u * 24 * 20 * 2);
  for (int32_t frame : {0, 1}) {
    FillResult result = FillFile(path, 0x100, frame);
    ASSERT_TRUE(result.filled) << frame;
    EXPECT_TRUE(FrameBytes(result.rows, static_cast<uint32_t>(frame)) ==
                pixels.substr(static_cast<size_t>(frame) * 960, 960))
        << "frame " << frame;
  }
  FillResult all = FillFile(path, 0x200, 0);
  ASSERT_TRUE(all.filled);
  EXPECT_TRUE(FrameBytes(all.rows, 0) + FrameBytes(all.rows, 1) == pixels);
}

// Damaged or unsupported files: Fill fails and no frame holds bytes it should not.
TEST_F(FillOracleTest, FailureCasesGiveFalse)
{
  struct Case
  {
    const char* file;
    int32_t firstFrame;
  };
  for (const Case& c : {Case{"bad_no_rows.dcm", 0}, Case{"bad_bits12.dcm", 0},
                        Case{"cr_two_frames.dcm", 2}, Case{"cr.dcm", 1},
                        Case{"bad_short_pixels.dcm", 0}, Case{"jpeg_two_frames_no_bot.dcm", 2}}) {
    SCOPED_TRACE(c.file);
    FillResult result = FillFile(Fixture(c.file), 0x100, c.firstFrame);
    EXPECT_FALSE(result.filled);
    EXPECT_EQ(result.rows.instance, nullptr);
  }
  EXPECT_FALSE(FillFile(Fixture("missing.dcm")).filled);
}

// Encapsulated frames spread over several fragments decode whole, through both adapters: one
// frame from its fragments joined, frames of a multi-frame file from the offset table or, without
// one, from the streams' start and end markers.
TEST_F(FillOracleTest, FragmentedJpegFramesDecodeToTheNativePixels)
{
  for (const auto& [file, frame, type] : std::vector<std::tuple<std::string, int32_t, int32_t>>{
           {"jpeg_fragments.dcm", 0, DataAdapterType::SolvexFile},
           {"jpeg_fragments.dcm", 0, DataAdapterType::EtiamFile},
           {"jpeg_two_frames_bot.dcm", 1, DataAdapterType::SolvexFile},
           {"jpeg_two_frames_bot.dcm", 1, DataAdapterType::EtiamFile},
           {"jpeg_two_frames_no_bot.dcm", 1, DataAdapterType::SolvexFile},
           {"jpeg_two_frames_no_bot.dcm", 1, DataAdapterType::EtiamFile}}) {
    SCOPED_TRACE(file + " through type " + std::to_string(type));
    FillResult result = FillFile(Fixture(file), 0x100, frame, 0, type);
    EXPECT_TRUE(result.filled) << result.refusal.Text();
    if (!result.filled)
      continue;
    // DCMTK decompresses the same file to the reference pixels.
    const fs::path decoded = folder_->Path() / ("decoded_" + file);
    const auto run = velor::testing::RunProgram({"dcmdjpeg", Fixture(file), decoded.string()});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    const std::string pixels = DcmdumpPixels(decoded.string(), Scratch("dec_" + file));
    const size_t frameSize = 32 * 32 * 2;
    ASSERT_GE(pixels.size(), frameSize * static_cast<size_t>(frame + 1));
    EXPECT_TRUE(FrameBytes(result.rows, static_cast<uint32_t>(frame)) ==
                pixels.substr(frameSize * static_cast<size_t>(frame), frameSize));
  }
}

// pydicom's own files with native pixel data, in the three transfer modes.
TEST_F(FillOracleTest, PydicomFilesFillAsPydicomReadsThem)
{
  std::vector<std::string> paths;
  for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_implicit.dcm",
                           "MR_small_bigendian.dcm", "MR_small_expb.dcm", "MR_small_padded.dcm"})
    paths.push_back(kPydicomFiles + name);
  const PydicomTable expected = PydicomValues(paths, CheckNames());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    FillResult result = FillFile(path);
    ASSERT_TRUE(result.filled);
    ExpectRowsEqualPydicom(path, result.rows, expected.at(path));
    const std::string pixels = DcmdumpPixels(path, Scratch(fs::path(path).filename().string()));
    const std::string frame = FrameBytes(result.rows, 0);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(pixels.compare(0, frame.size(), frame) == 0) << "frame 0 differs from dcmdump's";
  }
}

// Files other systems encode: 12-bit CR compressed losslessly at 16-bit precision by DCMTK and
// GDCM, signed JPEG 2000, RGB baseline JPEG with and without the Adobe marker, a CR image with
// only Pixel Spacing. Frame 0 as Fill decodes it (interleaved, as the outside decoders give it)
// equals the outside decoder's pixels exactly, the lossy RGB files too (both decode with the
// IJG code's default inverse DCT).
TEST_F(FillOracleTest, ReencodedFilesDecodeAsTheOutsideDecodersDo)
{
  const std::string folder = folder_->File("reencoded");
  const auto run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/make_reencoded.py", {folder},
                                velor::testing::ProgramOptions().SeparateErrors());
  ASSERT_TRUE(run.Succeeded()) << run.errors;
  struct Case
  {
    const char* name;
    int tolerance;
    int32_t interleave; // 1 for colour: samples of a pixel together, as the references hold them
  };
  const std::vector<Case> cases = {
      {"cr_lossless_dcmtk.dcm", 0, 0}, {"cr_lossless_gdcm.dcm", 0, 0},
      {"signed_j2k.dcm", 0, 0},        {"rgb_no_app14.dcm", 0, 1},
      {"rgb_app14.dcm", 0, 1},         {"cr_pixel_spacing_only.dcm", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_NE(run.output.find(std::string(c.name) + "\t"), std::string::npos);
    FillResult result = FillFile(path, 0x100, 0, c.interleave);
    ASSERT_TRUE(result.filled);
    const std::string ours = FrameBytes(result.rows, 0);
    const std::string reference =
        velor::testing::ReadFileBytes(path.substr(0, path.size() - 4) + ".ref");
    ASSERT_EQ(ours.size(), reference.size());
    int largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      largest = std::max(
          largest, std::abs(static_cast<uint8_t>(ours[i]) - static_cast<uint8_t>(reference[i])));
    EXPECT_LE(largest, c.tolerance);
  }
  // Only Pixel Spacing: the CR row holds it and no Imager Pixel Spacing.
  FillResult spacing = FillFile(folder + "/cr_pixel_spacing_only.dcm");
  ASSERT_TRUE(spacing.filled);
  const auto* cr = dynamic_cast<const CrImageDataRow*>(spacing.rows.instance);
  ASSERT_NE(cr, nullptr);
  EXPECT_TRUE(cr->ImagerPixelSpacing.IsNull());
  EXPECT_FALSE(cr->PixelSpacing.IsNull());
}

constexpr int32_t kBothAdapters[] = {DataAdapterType::SolvexFile, DataAdapterType::EtiamFile};

// Frames that other encoders lay out or label in ways easy to read wrongly, through both
// adapters: every frame as Fill decodes it equals the outside decoder's.
// - three lossless JPEG frames in 1 KB fragments and three JPEG 2000 frames in three fragments
//   each, without offset tables: the frames are found by their streams' markers;
// - 8-bit samples in the OW words of a big-endian file, an odd count: the last one follows the
//   pad byte in the file;
// - a lossy stream whose frame header says 16-bit precision for Bits Stored 12: the samples keep
//   the stored bits, as GDCM gives them.
TEST_F(FillOracleTest, FramesOfOutsideEncodersFillAsTheirDecodersReadThem)
{
  const std::string folder = folder_->File("frames");
  const auto run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/make_frame_fixtures.py",
                                {folder}, velor::testing::ProgramOptions().SeparateErrors());
  ASSERT_TRUE(run.Succeeded()) << run.errors;
  struct Case
  {
    const char* name;
    uint32_t frames;
  };
  const Case cases[] = {{"jpeg_fs1_three_frames.dcm", 3},
                        {"j2k_three_frames.dcm", 3},
                        {"be_ow_odd_8bit.dcm", 1},
                        {"be_ow_odd_8bit_two_frames.dcm", 2},
                        {"jpeg_lossy_p16.dcm", 1}};
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name;
    ASSERT_NE(run.output.find(std::string(c.name) + "\t"), std::string::npos) << c.name;
    const std::string reference =
        velor::testing::ReadFileBytes(path.substr(0, path.size() - 4) + ".ref");
    ASSERT_EQ(reference.size() % c.frames, 0u);
    const size_t frameSize = reference.size() / c.frames;
    for (int32_t type : kBothAdapters) {
      for (uint32_t frame = 0; frame < c.frames; ++frame) {
        SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(frame) + " through type " +
                     std::to_string(type));
        FillResult result = FillFile(path, 0x100, static_cast<int32_t>(frame), 0, type);
        EXPECT_TRUE(result.filled) << result.refusal.Text();
        if (result.filled) {
          EXPECT_TRUE(FrameBytes(result.rows, frame) ==
                      reference.substr(frame * frameSize, frameSize));
        }
      }
    }
  }
}

// Colour streams labelled as luminance and chrominance decode to RGB samples, as the outside
// decoder's, and the row then says RGB, as that decoder's output file does: lossy JPEG labelled
// YBR_FULL or YBR_FULL_422 (dcmdjpeg) and lossless JPEG 2000 labelled YBR_RCT (gdcmconv).
TEST_F(FillOracleTest, LuminanceChrominanceStreamsFillAsRgb)
{
  struct Case
  {
    const char* name;
    const char* label;
    bool gdcm;
  };
  for (const Case& c : {Case{"SC_rgb_dcmtk_+eb+cy+s2.dcm", "YBR_FULL_422", false},
                        Case{"SC_rgb_dcmtk_+eb+cy+s4.dcm", "YBR_FULL", false},
                        Case{"SC_rgb_jpeg_dcmtk.dcm", "YBR_FULL", false},
                        Case{"GDCMJ2K_TextGBR.dcm", "YBR_RCT", true}}) {
    const std::string path = kPydicomFiles + c.name;
    const fs::path decoded = folder_->Path() / (std::string("rgb_") + c.name);
    const auto run = c.gdcm
                         ? velor::testing::RunProgram({"gdcmconv", "--raw", path, decoded.string()})
                         : velor::testing::RunProgram({"dcmdjpeg", path, decoded.string()});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    const std::string pixels =
        DcmdumpPixels(decoded.string(), Scratch(std::string("rgb_") + c.name));
    const PydicomTable labels =
        PydicomValues({path, decoded.string()}, {"PhotometricInterpretation"});
    ASSERT_EQ(labels.at(path).at("PhotometricInterpretation"), c.label);
    const std::string expected = labels.at(decoded.string()).at("PhotometricInterpretation");
    for (int32_t type : kBothAdapters) {
      SCOPED_TRACE(std::string(c.name) + " through type " + std::to_string(type));
      FillResult result = FillFile(path, 0x100, 0, 1, type);
      EXPECT_TRUE(result.filled) << result.refusal.Text();
      if (!result.filled)
        continue;
      EXPECT_TRUE(FrameBytes(result.rows, 0) == pixels);
      const auto* image = dynamic_cast<const ImageDataRow*>(result.rows.instance);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->ImagePixel.PhotometricInterpretation.ToString(), expected);
    }
  }
}

// Files a reader does not take give the reason that names what it lacks, not a damage they do
// not have: uncompressed 4:2:2 colour (two samples a pixel) through both adapters, and a deflated
// data set through the own parser.
TEST_F(FillOracleTest, UnreadPixelFormsAreRefusedAsUnsupported)
{
  struct Case
  {
    const char* file;
    int32_t type;
    const char* named; // a part of the reason
  };
  const Case cases[] = {
      {"SC_ybr_full_422_uncompressed.dcm", DataAdapterType::SolvexFile, "YBR_FULL_422"},
      {"SC_ybr_full_422_uncompressed.dcm", DataAdapterType::EtiamFile, "YBR_FULL_422"},
      {"image_dfl.dcm", DataAdapterType::SolvexFile, "Deflated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " through type " + std::to_string(c.type));
    FillResult result = FillFile(kPydicomFiles + c.file, 0x100, 0, 0, c.type);
    EXPECT_FALSE(result.filled);
    EXPECT_EQ(result.refusal.Code(), StatusCode::Unsupported) << result.refusal.Text();
    EXPECT_NE(std::string(result.refusal.Text()).find(c.named), std::string::npos)
        << result.refusal.Text();
  }
}

// The files of make_pixel_answers.py: one image in several forms, each with what an outside reader
// gives from it.
class PixelAnswersTest : public ::testing::Test
{
protected:
  // Writes the files of one part of the script (padding, bits, colour, padded).
  void Make(const char* part)
  {
    const auto run = velor::testing::RunPython(
        std::string(VELOR_TEST_DIR) + "/oracle/make_pixel_answers.py",
        {folder_.File("answers"), part}, velor::testing::ProgramOptions().SeparateErrors());
    ASSERT_TRUE(run.Succeeded()) << run.errors;
    lines_ = run.output;
  }
  std::string Answers(const std::string& name) const { return folder_.File("answers/" + name); }
  // The second and third fields of the script's line for a file.
  std::string Line(const std::string& name) const
  {
    const size_t start = lines_.find(name + "\t");
    if (start == std::string::npos)
      return std::string();
    const size_t end = lines_.find('\n', start);
    return lines_.substr(start + name.size() + 1, end - start - name.size() - 1);
  }
  std::string Reference(const std::string& name) const
  {
    return velor::testing::ReadFileBytes(Answers(name.substr(0, name.size() - 4) + ".ref"));
  }

  velor::testing::TempSystemRoot folder_;
  std::string lines_;
};

// The largest difference between two byte strings of 8-bit samples.
int LargestByteDifference(const std::string& a, const std::string& b)
{
  int largest = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  return largest;
}

// A negative Pixel Padding Value reads signed where pydicom reads it so: SS in explicit VR (little
// and big endian), and in implicit VR when Pixel Representation says signed; unsigned otherwise.
TEST_F(PixelAnswersTest, PixelPaddingValueReadsAsPydicomReadsIt)
{
  ASSERT_NO_FATAL_FAILURE(Make("padding"));
  for (const char* name :
       {"padding_explicit.dcm", "padding_explicit_unsigned_pixels.dcm", "padding_big.dcm",
        "padding_implicit.dcm", "padding_implicit_unsigned.dcm"}) {
    const std::string line = Line(name);
    ASSERT_EQ(line.rfind("padding\t", 0), 0u) << name;
    const int expected = std::stoi(line.substr(8));
    for (int32_t type : kBothAdapters) {
      SCOPED_TRACE(std::string(name) + " through type " + std::to_string(type));
      FillResult result = FillFile(Answers(name), 0, 0, 0, type);
      ASSERT_TRUE(result.filled) << result.refusal.Text();
      ASSERT_NE(result.rows.equipment, nullptr);
      ASSERT_FALSE(result.rows.equipment->PixelPaddingValue.IsNull());
      EXPECT_EQ(result.rows.equipment->PixelPaddingValue.GetValue(), expected);
    }
  }
}

// Samples above Bits Stored: the stored bits are kept (sign-extended for signed pixels) whatever
// the syntax, as GDCM reads the native and the JPEG forms; signed 12-bit samples coded as 16-bit
// JPEG 2000 keep their sign (-1 stays -1). Every frame of a multi-frame stream does, read alone
// or with the others.
TEST_F(PixelAnswersTest, SamplesKeepTheirStoredBitsInEverySyntax)
{
  ASSERT_NO_FATAL_FAILURE(Make("bits"));
  struct Case
  {
    const char* name;
    uint32_t frames;
  };
  for (const Case& c :
       {Case{"high_native.dcm", 1}, Case{"high_jpeg.dcm", 1}, Case{"high_j2k.dcm", 1},
        Case{"signed_j2k_p16.dcm", 1}, Case{"high_jpeg_two_frames.dcm", 2},
        Case{"signed_jpeg_two_frames.dcm", 2}}) {
    ASSERT_FALSE(Line(c.name).empty()) << c.name;
    const std::string reference = Reference(c.name);
    const size_t frameSize = reference.size() / c.frames;
    for (int32_t type : kBothAdapters) {
      for (uint32_t frame = 0; frame < c.frames; ++frame) {
        SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(frame) + " through type " +
                     std::to_string(type));
        FillResult alone = FillFile(Answers(c.name), 0x100, static_cast<int32_t>(frame), 0, type);
        ASSERT_TRUE(alone.filled) << alone.refusal.Text();
        EXPECT_TRUE(FrameBytes(alone.rows, frame) ==
                    reference.substr(frame * frameSize, frameSize));
        FillResult all = FillFile(Answers(c.name), 0x200, 0, 0, type);
        ASSERT_TRUE(all.filled) << all.refusal.Text();
        EXPECT_TRUE(FrameBytes(all.rows, frame) == reference.substr(frame * frameSize, frameSize));
      }
    }
  }
}

// Interleaved samples of 8-bit colour frames as planes, frame by frame.
std::string FramesAsPlanes(const std::string& pixels, size_t frames)
{
  const size_t frameSize = pixels.size() / frames;
  const size_t plane = frameSize / 3;
  std::string planes;
  for (size_t f = 0; f < frames; ++f)
    for (size_t k = 0; k < 3; ++k)
      for (size_t i = 0; i < plane; ++i)
        planes += pixels[f * frameSize + 3 * i + k];
  return planes;
}

// Uncompressed YBR_FULL, as GDCM (gdcmconv --raw, Planar Configuration 0) and DCMTK (dcmdjpeg +cn
// +pl, 1) decompress a baseline JPEG without converting it, is refused through both adapters, for
// pixels and for planes, with a reason that names it; the JPEG itself reads as RGB, as dcmdjpeg
// decodes it, in both layouts.
TEST_F(PixelAnswersTest, UncompressedYbrFullIsRefusedAndItsJpegReadAsRgb)
{
  ASSERT_NO_FATAL_FAILURE(Make("ybr"));
  for (const char* name : {"ybr_raw.dcm", "ybr_raw_planar.dcm"}) {
    ASSERT_TRUE(std::filesystem::exists(Answers(name))) << name;
    for (int32_t type : kBothAdapters) {
      for (int32_t interleave : {1, 0}) {
        SCOPED_TRACE(std::string(name) + " through type " + std::to_string(type) + ", interleave " +
                     std::to_string(interleave));
        FillResult result = FillFile(Answers(name), 0x200, 0, interleave, type);
        EXPECT_FALSE(result.filled);
        EXPECT_EQ(result.refusal.Code(), StatusCode::Unsupported);
        EXPECT_STREQ(result.refusal.Text(),
                     "plain samples are read as one sample a pixel or as RGB, not as YBR_FULL");
      }
    }
  }
  constexpr size_t kFrames = 2;
  ASSERT_FALSE(Line("ybr_jpeg.dcm").empty());
  const std::string reference = Reference("ybr_jpeg.dcm");
  for (int32_t type : kBothAdapters) {
    for (int32_t interleave : {1, 0}) {
      SCOPED_TRACE("ybr_jpeg.dcm through type " + std::to_string(type) + ", interleave " +
                   std::to_string(interleave));
      FillResult result = FillFile(Answers("ybr_jpeg.dcm"), 0x200, 0, interleave, type);
      ASSERT_TRUE(result.filled) << result.refusal.Text();
      const std::string frames = FrameBytes(result.rows, 0) + FrameBytes(result.rows, 1);
      EXPECT_TRUE(frames == (interleave == 0 ? FramesAsPlanes(reference, kFrames) : reference));
      const auto* image = dynamic_cast<const ImageDataRow*>(result.rows.instance);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->ImagePixel.PhotometricInterpretation.ToString(), "RGB");
    }
  }
}

// Compressed colour labelled Planar Configuration 1: the stream's own layout stands, and the
// frame decodes as the outside decoder reads the same stream labelled 0; the row then reports the
// layout delivered (0 for interleaved samples, 1 for planes) and RGB for streams whose transform
// the decoder undoes (YBR_RCT, YBR_ICT, YBR_FULL).
TEST_F(PixelAnswersTest, CompressedColourDecodesInTheStreamsOwnLayout)
{
  ASSERT_NO_FATAL_FAILURE(Make("colour"));
  struct Case
  {
    const char* name;
    int tolerance; // the lossy JPEG 2000 file: GDCM's own OpenJPEG may round otherwise
  };
  for (const Case& c :
       {Case{"planar_GDCMJ2K_TextGBR.dcm", 0}, Case{"planar_SC_rgb_jpeg_gdcm.dcm", 0},
        Case{"planar_SC_rgb_jpeg_dcmtk.dcm", 0}, Case{"planar_j2k_rgb_no_mct.dcm", 0},
        Case{"ict_j2k.dcm", 1}, Case{"planar_ict_j2k.dcm", 1}}) {
    ASSERT_FALSE(Line(c.name).empty()) << c.name;
    const std::string reference = Reference(c.name);
    const size_t plane = reference.size() / 3;
    std::string planes;
    for (size_t k = 0; k < 3; ++k)
      for (size_t i = 0; i < plane; ++i)
        planes += reference[3 * i + k];
    for (int32_t type : kBothAdapters) {
      for (int32_t interleave : {1, 0}) {
        SCOPED_TRACE(std::string(c.name) + " through type " + std::to_string(type) +
                     ", interleave " + std::to_string(interleave));
        FillResult result = FillFile(Answers(c.name), 0x100, 0, interleave, type);
        ASSERT_TRUE(result.filled) << result.refusal.Text();
        const std::string frame = FrameBytes(result.rows, 0);
        ASSERT_EQ(frame.size(), reference.size());
        EXPECT_LE(LargestByteDifference(frame, interleave == 1 ? reference : planes), c.tolerance);
        const auto* image = dynamic_cast<const ImageDataRow*>(result.rows.instance);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->ImagePixel.PhotometricInterpretation.ToString(), "RGB");
        EXPECT_EQ(image->ImagePixel.PlanarConfiguration.GetRawNumber(), interleave == 1 ? 0 : 1);
      }
    }
  }
}

// Streams followed by two zero bytes in their last fragment end their frames, as dcmdjpeg reads
// them: two frames of two fragments each without an offset table.
TEST_F(PixelAnswersTest, StreamsPaddedAfterTheirEndMarkerFrameTheirFrames)
{
  ASSERT_NO_FATAL_FAILURE(Make("padded"));
  const std::string name = "padded_eoi_two_frames.dcm";
  ASSERT_FALSE(Line(name).empty());
  const std::string reference = Reference(name);
  const size_t frameSize = reference.size() / 2;
  for (int32_t type : kBothAdapters) {
    for (uint32_t frame : {0u, 1u}) {
      SCOPED_TRACE("frame " + std::to_string(frame) + " through type " + std::to_string(type));
      FillResult result = FillFile(Answers(name), 0x100, static_cast<int32_t>(frame), 0, type);
      ASSERT_TRUE(result.filled) << result.refusal.Text();
      EXPECT_TRUE(FrameBytes(result.rows, frame) == reference.substr(frame * frameSize, frameSize));
    }
  }
}

// A two-frame 4 x 4 lossless JPEG image whose Pixel Data holds the offset table and fragments
// given.
std::vector<uint8_t> TwoFrameEncapsulated(const std::vector<uint32_t>& offsets,
                                          const std::vector<std::vector<uint8_t>>& fragments)
{
  velor::testing::DicomByteBuilder data(true, false);
  data.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.1");
  data.Text(0x0008, 0x0018, "UI", "2.25.4719306.999.80");
  data.Text(0x0008, 0x0060, "CS", "CR");
  data.Short(0x0028, 0x0002, 1);
  data.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  data.Text(0x0028, 0x0008, "IS", "2");
  data.Short(0x0028, 0x0010, 4).Short(0x0028, 0x0011, 4);
  data.Short(0x0028, 0x0100, 16).Short(0x0028, 0x0101, 12).Short(0x0028, 0x0102, 11);
  data.Short(0x0028, 0x0103, 0);
  data.U16(0x7FE0).U16(0x0010);
  data.bytes.insert(data.bytes.end(), {'O', 'B', 0, 0});
  data.U32(0xFFFFFFFF);
  data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(4 * offsets.size()));
  for (uint32_t offset : offsets)
    data.U32(offset);
  for (const auto& fragment : fragments) {
    data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(fragment.size()));
    data.bytes.insert(data.bytes.end(), fragment.begin(), fragment.end());
  }
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
  return velor::testing::DicomPartTenFile("1.2.840.10008.1.2.4.70", data.bytes);
}

// Fragments whose offset table or stream markers do not make the frames announced give no frame,
// through both adapters, and the reason says so (the Pixel Data is not short): an offset-table
// entry inside a fragment (a frame read from it would begin mid-stream), three streams for two
// frames, and a leading fragment that ends like a stream but opens none (pydicom takes it for a
// frame of its own: three frames again; none is dropped to make two).
TEST_F(PixelAnswersTest, FragmentsThatMakeOtherFramesAreRefusedForThat)
{
  using Fragment = std::vector<uint8_t>;
  const Fragment opens = {0xFF, 0xD8, 0x01, 0x02};
  const Fragment closes = {0x03, 0x04, 0xFF, 0xD9};
  const Fragment whole = {0xFF, 0xD8, 0x05, 0xFF, 0xD9, 0x00};
  struct Case
  {
    const char* what;
    std::vector<uint32_t> offsets;
    std::vector<Fragment> fragments;
    int32_t frame;
  };
  const Case cases[] = {
      {"an offset-table entry inside a fragment", {0, 9}, {opens, closes, whole}, 1},
      {"the frame ended by an entry inside a fragment", {0, 9}, {opens, closes, whole}, 0},
      {"three streams for two frames", {}, {whole, opens, closes, whole}, 0},
      {"a leading fragment that ends like a stream", {}, {closes, opens, closes, whole}, 1},
  };
  int count = 0;
  for (const Case& c : cases) {
    const std::string path = folder_.File("located" + std::to_string(count++) + ".dcm");
    velor::testing::WriteFileBytes(path, TwoFrameEncapsulated(c.offsets, c.fragments));
    for (int32_t type : kBothAdapters) {
      SCOPED_TRACE(std::string(c.what) + " through type " + std::to_string(type));
      FillResult result = FillFile(path, 0x100, c.frame, 0, type);
      EXPECT_FALSE(result.filled);
      EXPECT_EQ(result.refusal.Code(), StatusCode::Malformed) << result.refusal.Text();
      EXPECT_NE(std::string(result.refusal.Text()).find("do not make the frames"),
                std::string::npos)
          << result.refusal.Text();
    }
  }
}

// The names of pydicom's character-set files decode as pydicom decodes them.
TEST_F(FillOracleTest, CharacterSetFilesDecodeAsPydicom)
{
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCharsetFiles))
    if (entry.path().extension() == ".dcm")
      paths.push_back(entry.path().string());
  ASSERT_FALSE(paths.empty());
  const PydicomTable expected = PydicomValues(paths, {"PatientName"});
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    FillResult result = FillFile(path, 0);
    ASSERT_TRUE(result.filled);
    const auto found = expected.find(path);
    if (found == expected.end() || found->second.count("PatientName") == 0) {
      EXPECT_TRUE(result.rows.patient->PatientsName.IsNull());
      continue;
    }
    EXPECT_EQ(Name(result.rows.patient->PatientsName).value_or(""),
              found->second.at("PatientName"));
  }
}

} // namespace
