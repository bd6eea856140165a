// TIFF files from outside the adapter: fixtures whose ImageDescription field holds every stored
// version of the metadata record (written byte by byte by make_tiff_fixtures.py), and the files
// the adapter writes, read back by Pillow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundations/dataadapters/tests/ImageFileFixtures.h"
#include "foundations/dataadapters/tests/PillowImage.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {
namespace {

using namespace velor::dataadapters::testing;

const std::string kBuilder = std::string(VELOR_TEST_DIR) + "/oracle/make_tiff_fixtures.py";

struct Expected
{
  const char* file;
  SOPClass::Enum sopClass;
  const char* date;     // StudyDate as YYYYMMDD, empty when not set
  const char* comment;  // StudyDescription and ImageComments, null when no record was read
  const char* model;    // ManufacturersModelName, empty when not set
  const char* teeth[4]; // code values of the tooth list positions, empty for a gap
};

constexpr SOPClass::Enum kIo = SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
constexpr SOPClass::Enum kSc = SOPClass::SecondaryCaptureImageStorage;
constexpr SOPClass::Enum kVl = SOPClass::VLPhotographicImageStorage;

const Expected kFixtures[] = {
    // Version 8, spacings 0.039 and 0.039, no model flag; " 8" is no FDI tooth: a gap.
    {"R0001_v8.tif",
     kIo,
     "20050203",
     "Upper right",
     "Zep 4",
     {"T-54280", "", "T-54290", "T-54520"}},
    {"B0002_v8_flag.tif", kIo, "20120615", "hs", "Zep 5 HS", {"T-54390", "", "", ""}},
    // 0.04f, 0.03f and 0.019f lie below the thresholds they meet.
    {"X0003_v8_edge04.tif", kIo, "20120615", "edge", "Zep 4", {"", "", "", ""}},
    {"N0004_v8_edge03.tif", kIo, "20120615", "edge", "Zep 5 HR", {"", "", "", ""}},
    {"Y0005_v8_edge019.tif", kIo, "20120615", "edge", "Zep 4", {"", "", "", ""}},
    {"F0006_v9.tif", kIo, "20211231", "nine", "Zep 5 HR", {"T-54510", "T-54520", "", ""}},
    {"R0007_v7.tif", kIo, "20000229", "seven", "Zep 3", {"", "", "", ""}},
    // Default spacings of a 190 x 240 and a 380 x 480 sensor, a 240 x 190 one of type 2.
    {"R0008_v6.tif", kIo, "19991231", "six", "Zep 3", {"", "", "", ""}},
    {"T0009_v5_79.tif", kIo, "19790203", "five", "Zep 4", {"", "", "", ""}},
    {"R0010_v5_05.tif", kIo, "20050203", "five", "Zep 3", {"", "", "", ""}},
    {"H0011_v3.tif", kIo, "19880228", "three", "Zep 3", {"", "", "", ""}},
    {"R0012_v2.tif", kIo, "20010101", "two", "Zep 4", {"T-54280", "", "", ""}},
    {"R0013_v1.tif", kIo, "19790203", "one", "Zep 4", {"T-54390", "", "", ""}},
    // Type 4 drops the first character of the old tooth number.
    {"P0014_v1.tif", kIo, "19790203", "one", "Zep 4", {"", "", "", ""}},
    // The layout without magic, 45 bytes.
    {"R0015_v0.tif", kIo, "19790203", "zero", "Zep 4", {"T-54280", "", "", ""}},
    {"S0016_cam5403.tif", kVl, "20050203", "camera", "ZMB", {"T-54280", "T-54290", "", ""}},
    {"C0017_cam5402.tif", kVl, "19050203", "dated", "ZMB", {"", "", "", ""}},
    // A 16-bit image reads its camera record as the oldest layout, whatever its first bytes.
    {"s0018_cam_oldest16.tif", kVl, "19790203", "old", "ZMB", {"T-54280", "", "", ""}},
    {"S0019_cam_short.tif", kSc, "", nullptr, "", {"", "", "", ""}},
    {"10020_digit.tif", kSc, "", nullptr, "", {"", "", "", ""}},
    {"R0021_v10.tif", kSc, "", nullptr, "", {"", "", "", ""}},
    {"R0022_v8_short.tif", kSc, "", nullptr, "", {"", "", "", ""}},
    {"P0023_v5_flag.tif", kIo, "19790203", "upgraded", "Zep 4", {"", "", "", ""}},
    // 30 February is no date: the study keeps no date, the rest is read.
    {"R0024_v8_baddate.tif", kIo, "", "no such day", "Zep 4", {"", "", "", ""}},
    // Big-endian ("MM") files.
    {"R0025_v8_mm.tif",
     kIo,
     "20050203",
     "Upper right",
     "Zep 4",
     {"T-54280", "", "T-54290", "T-54520"}},
    {"S0026_cam5403_mm.tif", kVl, "20050203", "big camera", "ZMB", {"T-54280", "", "", ""}},
    // A two-byte field is read, and is too short for any record.
    {"R0027_inline.tif", kSc, "", nullptr, "", {"", "", "", ""}},
};

template <typename Row>
std::string ToothAt(const Row& row, unsigned position)
{
  const auto& teeth = row.PrimaryAnatomicStructureSequence;
  return teeth.Contains(position) ? teeth.GetValueAt(position).CodeValue.GetValue() : "";
}

class TiffFixtureTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    folder_ = new velor::testing::TempSystemRoot();
    const auto result =
        velor::testing::RunProgram({VELOR_PYTHON, kBuilder, folder_->Path().string()});
    ASSERT_TRUE(result.Succeeded()) << result.output;
  }
  static void TearDownTestSuite()
  {
    delete folder_;
    folder_ = nullptr;
  }
  static velor::testing::TempSystemRoot* folder_;
};

velor::testing::TempSystemRoot* TiffFixtureTest::folder_ = nullptr;

TEST_F(TiffFixtureTest, EveryRecordVersionGivesItsRows)
{
  for (const Expected& e : kFixtures) {
    SCOPED_TRACE(e.file);
    FillResult result;
    FillFromFile<TiffDataAdapter>(result, folder_->File(e.file), FillOption::LoadPixelData, 0, 0);
    ASSERT_TRUE(result.ok);
    ImageDataRow* image = result.Image();
    ASSERT_NE(image, nullptr);
    PatientDataSet& set = result.set;
    EXPECT_EQ(image->SOPClass.GetValue(), e.sopClass);
    ASSERT_FALSE(image->ImagePixel.Frames.IsNull());

    SeriesDataRow* series = nullptr;
    StudyDataRow* study = nullptr;
    EquipmentDataRow* equipment = nullptr;
    ASSERT_TRUE(set.GetSeriesOfInstance(image, series));
    ASSERT_TRUE(set.GetStudyOfSeries(series, study));
    ASSERT_TRUE(set.GetEquipmentOfSeries(series, equipment));
    EXPECT_EQ(study->StudyDate.IsNull() ? "" : study->StudyDate.Format(DateTimeDataType::Date),
              e.date);
    if (e.comment != nullptr) {
      EXPECT_EQ(study->StudyDescription.GetValue(), e.comment);
      EXPECT_EQ(image->ImageComments.GetValue(), e.comment);
    } else {
      EXPECT_TRUE(study->StudyDescription.IsNull());
    }
    EXPECT_EQ(equipment->ManufacturersModelName.IsNull()
                  ? ""
                  : equipment->ManufacturersModelName.GetValue(),
              e.model);
    for (unsigned i = 0; i < 4; ++i) {
      std::string code;
      if (auto* io = dynamic_cast<IoImageDataRow*>(image))
        code = ToothAt(*io, i);
      else if (auto* vl = dynamic_cast<VlImageDataRow*>(image))
        code = ToothAt(*vl, i);
      EXPECT_EQ(code, e.teeth[i]) << "position " << i;
    }
  }
}

// The raw ImageDescription bytes the decoder keeps, against libtiff's own dump of the field: the
// whole field in either byte order, also when it lies inside its directory entry.
TEST_F(TiffFixtureTest, RawDescriptionIsTheWholeFieldAsTiffdumpListsIt)
{
  struct Case
  {
    const char* file;
    const char* sameBytesAs; // a fixture written with the same record, or null
  } const cases[] = {
      {"R0001_v8.tif", nullptr},
      {"R0025_v8_mm.tif", "R0001_v8.tif"},
      {"R0027_inline.tif", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto dump = velor::testing::RunProgram({"/usr/bin/tiffdump", folder_->File(c.file)});
    ASSERT_TRUE(dump.Succeeded()) << dump.output;
    const std::string tag = "ImageDescription (270) ASCII (2) ";
    const size_t at = dump.output.find(tag);
    ASSERT_NE(at, std::string::npos) << dump.output;
    const size_t count = std::stoul(dump.output.substr(at + tag.size()));

    ::VXDecoderTiff decoder(nullptr);
    ASSERT_TRUE(decoder.DecodeFile(folder_->File(c.file), true));
    const std::string raw = decoder.GetText(true);
    EXPECT_EQ(raw.size(), count);
    if (c.sameBytesAs != nullptr) {
      ::VXDecoderTiff other(nullptr);
      ASSERT_TRUE(other.DecodeFile(folder_->File(c.sameBytesAs), true));
      EXPECT_EQ(raw, other.GetText(true));
    }
  }
}

// The fixtures' pixels as the decoder gives them, against Pillow.
TEST_F(TiffFixtureTest, FixturePixelsMatchPillow)
{
  for (const char* name : {"R0001_v8.tif", "R0008_v6.tif", "s0018_cam_oldest16.tif"}) {
    SCOPED_TRACE(name);
    FillResult filled;
    FillFromFile<TiffDataAdapter>(filled, folder_->File(name), FillOption::LoadPixelData, 0, 0);
    ASSERT_TRUE(filled.ok);
    const auto samples = DecodedSamples(*filled.Image());
    const auto result = velor::testing::RunProgram(
        {VELOR_PYTHON, "-c",
         "import sys\nfrom PIL import Image\nsys.stdout.buffer.write(Image.open(sys.argv[1])"
         ".tobytes())",
         folder_->File(name)});
    ASSERT_TRUE(result.Succeeded()) << result.output;
    EXPECT_EQ(std::string(samples.begin(), samples.end()), result.output);
  }
}

// What WriteInstances stores, read by Pillow: the same samples, and no text of the rows (the
// codec writes an empty ImageDescription).
TEST(TiffWriteOracleTest, WrittenImagesReadBackPixelIdenticalInPillow)
{
  struct Case
  {
    SampleLayout layout;
    const char* mode;
  } const cases[] = {
      {{"grey16.tif", 1, 16, 16}, "I;16"},
      {{"grey12.tif", 1, 16, 12}, "I;16"},
      {{"grey8.tif", 1, 8, 8}, "L"},
      {{"rgb8.tif", 3, 8, 8}, "RGB"},
  };
  velor::testing::TempSystemRoot folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.file);
    ImageSet source;
    const std::string path = WriteRampImage<TiffDataAdapter>(
        source, folder, c.layout, SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing, 37, 23);
    ASSERT_FALSE(path.empty());
    const PillowImage read =
        ReadWithPillow(path, "assert im.tag_v2.get(270, '') == '', im.tag_v2.get(270)");
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(read.text, std::string(c.mode) + " 37x23\n");
    EXPECT_EQ(read.samples, std::string(source.samples.begin(), source.samples.end()));
  }
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
