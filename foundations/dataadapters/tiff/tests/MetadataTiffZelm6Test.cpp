// The metadata record parser on records built byte by byte: record kinds by file name, the
// sensor model thresholds on exact 32-bit floats, the centuries of two-digit years, and
// truncated or lying records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundations/core/ByteOrder.h"
#include "foundations/dataadapters/tiff/MetadataTiffZelm6.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {
namespace {

using velor::core::StoreLittle;

void Put(std::string& record, size_t offset, const std::string& text)
{
  record.replace(offset, text.size(), text);
}

// A current sensor record (version 8, 348 bytes; version 9 adds 6 bytes).
std::string SensorRecord(float first, float second, uint16_t flag1 = 0, uint16_t flag2 = 0,
                         int version = 8, const std::string& date = "20050203")
{
  std::string record(version == 9 ? 354 : 348, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  StoreLittle<uint16_t>(bytes, static_cast<uint16_t>(0x5400 + version));
  Put(record, 2, date);
  Put(record, 10, "comment");
  Put(record, 266, "1121");
  StoreLittle<uint16_t>(bytes + 334, flag1);
  StoreLittle<uint16_t>(bytes + 336, flag2);
  StoreLittle<float>(bytes + 340, first);
  StoreLittle<float>(bytes + 344, second);
  return record;
}

// A version 3 to 5 sensor record (334 bytes) with its date "DD/MM/YY" at 2.
std::string OldSensorRecord(int version, const std::string& date)
{
  std::string record(334, '\0');
  StoreLittle<uint16_t>(reinterpret_cast<uint8_t*>(record.data()),
                        static_cast<uint16_t>(0x5400 + version));
  Put(record, 2, date);
  Put(record, 10, "old");
  return record;
}

// A camera record: magic 0x5402 with "DD/MM/YY" at 16, or the oldest layout with the day at 14.
std::string CameraRecord(uint16_t magic, const std::string& date)
{
  std::string record(magic == 0x5402 ? 288 : 56, '\0');
  StoreLittle<uint16_t>(reinterpret_cast<uint8_t*>(record.data()), magic);
  Put(record, magic == 0x5402 ? 16 : 14, date);
  return record;
}

TEST(MetadataTiffZelm6Test, RecordKindComesFromTheFirstLetterOfTheFileName)
{
  const std::string record = SensorRecord(0.039f, 0.039f);
  struct Case
  {
    const char* path;
    bool valid;
  } const cases[] = {
      {"R0001.tif", true},
      {"r0001.tif", true},
      {"C:\\images\\x0001.tif", true},
      {"/srv/images/T0001.tif", true},
      {"C:\\images/sub\\P0001.tif", true},
      {"/srv/Rays/0001.tif", false},
      {"C:\\R\\1.tif", false},
      {"images/R/", false},
      {"", false},
      {"Q0001.tif", false},
      {"_R0001.tif", false},
  };
  for (const Case& c : cases) {
    MetadataTiffZelm6 metadata;
    EXPECT_EQ(metadata.Parse(c.path, record, 4, 3, 8), c.valid) << c.path;
    EXPECT_EQ(metadata.IsValid(), c.valid) << c.path;
    EXPECT_EQ(metadata.GetSensorModel(), c.valid ? "Zep 4" : "") << c.path;
  }
  // The camera letters read the same bytes as a camera record.
  MetadataTiffZelm6 camera;
  ASSERT_TRUE(camera.Parse("c0001.tif", record, 4, 3, 8));
  EXPECT_EQ(camera.GetSensorModel(), "ZMB");
  EXPECT_EQ(camera.GetSOPClass(), SOPClass::VLPhotographicImageStorage);
}

TEST(MetadataTiffZelm6Test, SensorModelThresholdsOnExactFloats)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    float first;
    float second;
    uint16_t flag1;
    uint16_t flag2;
    const char* model;
  } const cases[] = {
      // Different spacings: above 0.04 is the oldest generation. 0.04f lies below 0.04.
      {0.04f, 0.05f, 0, 0, "Zep 4"},
      {std::nextafter(0.04f, 1.0f), 0.05f, 0, 0, "Zep 3"},
      {0.09768f, 0.11656f, 0, 0, "Zep 3"},
      // Equal spacings above 0.03: the model flags tell the HS sensor.
      {0.039f, 0.039f, 0, 0, "Zep 4"},
      {0.039f, 0.039f, 1, 0, "Zep 5 HS"},
      {0.039f, 0.039f, 0, 7, "Zep 5 HS"},
      {0.03f, 0.03f, 1, 1, "Zep 5 HR"},
      {std::nextafter(0.03f, 1.0f), std::nextafter(0.03f, 1.0f), 1, 1, "Zep 5 HS"},
      {0.025f, 0.025f, 0, 0, "Zep 5 HR"},
      {std::nextafter(0.019f, 1.0f), std::nextafter(0.019f, 1.0f), 0, 0, "Zep 5 HR"},
      {0.019f, 0.019f, 0, 0, "Zep 4"},
      {0.0f, 0.0f, 0, 0, "Zep 4"},
      {nan, nan, 0, 0, "Zep 4"},
  };
  for (const Case& c : cases) {
    MetadataTiffZelm6 metadata;
    ASSERT_TRUE(
        metadata.Parse("R1.tif", SensorRecord(c.first, c.second, c.flag1, c.flag2), 4, 3, 16));
    EXPECT_EQ(metadata.GetSensorModel(), c.model) << c.first << " " << c.second;
    EXPECT_EQ(metadata.GetSOPClass(), SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing);
  }
}

TEST(MetadataTiffZelm6Test, TwoDigitYearsGetTheirCentury)
{
  struct Case
  {
    std::string path;
    std::string record;
    const char* date;
  } const cases[] = {
      {"R1.tif", OldSensorRecord(5, "03/02/79"), "19790203"},
      {"R1.tif", OldSensorRecord(5, "03/02/05"), "20050203"},
      {"T1.tif", OldSensorRecord(3, "31-12-89"), "19891231"},
      {"B1.tif", OldSensorRecord(4, "01.01.70"), "19700101"},
      {"B1.tif", OldSensorRecord(4, "01.01.69"), "20690101"},
      // Camera records with two-digit years are always of the 1900s, whatever the digits.
      {"S1.tif", CameraRecord(0x5402, "03/02/05"), "19050203"},
      {"C1.tif", CameraRecord(0x5402, "03/02/85"), "19850203"},
      {"S1.tif", CameraRecord(0x1234, "03/02/05"), "19050203"},
      {"C1.tif", CameraRecord(0x1234, "03/02/69"), "19690203"},
      {"C1.tif", CameraRecord(0x1234, "03/02/99"), "19990203"},
  };
  for (const Case& c : cases) {
    MetadataTiffZelm6 metadata;
    ASSERT_TRUE(metadata.Parse(c.path, c.record, 4, 3, 8)) << c.date;
    EXPECT_EQ(metadata.GetDateText(), c.date);
  }
}

TEST(MetadataTiffZelm6Test, ImagesOfSixteenBitsReadCameraRecordsAsTheOldestLayout)
{
  // A current record; its bytes 14 to 23 read "0320050203".
  std::string record(289, '\0');
  StoreLittle<uint16_t>(reinterpret_cast<uint8_t*>(record.data()), 0x5403);
  Put(record, 14, "03");
  Put(record, 16, "20050203");
  Put(record, 24, "11");
  Put(record, 32, "current comment");
  MetadataTiffZelm6 eight;
  ASSERT_TRUE(eight.Parse("S1.tif", record, 4, 3, 8));
  EXPECT_EQ(eight.GetDateText(), "20050203");
  EXPECT_EQ(eight.GetToothText(0), "11");
  EXPECT_EQ(eight.GetCommentText(), "current comment");
  // The oldest layout: day at 14, month at 17, year at 20, tooth at 22, comment at 24.
  MetadataTiffZelm6 sixteen;
  ASSERT_TRUE(sixteen.Parse("S1.tif", record, 4, 3, 16));
  EXPECT_EQ(sixteen.GetDateText(), "19020003");
  EXPECT_EQ(sixteen.GetToothText(0), "03");
  EXPECT_EQ(sixteen.GetCommentText(), "11");
}

TEST(MetadataTiffZelm6Test, TheLayoutWithoutMagicIsReadAtItsOwnSize)
{
  for (size_t size : {44u, 45u, 46u, 47u}) {
    std::string record(size, '\0');
    Put(record, 0, "03/02/79");
    Put(record, 8, "first layout");
    Put(record, 40, "11");
    MetadataTiffZelm6 metadata;
    const bool accepted = size == 45 || size == 46;
    ASSERT_EQ(metadata.Parse("R1.tif", record, 4, 3, 8), accepted) << size;
    if (!accepted)
      continue;
    EXPECT_EQ(metadata.GetDateText(), "19790203");
    EXPECT_EQ(metadata.GetCommentText(), "first layout");
    EXPECT_EQ(metadata.GetToothText(0), "11");
  }
  // Without a digit in its first two bytes it is no record.
  std::string other(46, 'x');
  MetadataTiffZelm6 metadata;
  EXPECT_FALSE(metadata.Parse("R1.tif", other, 4, 3, 8));
}

TEST(MetadataTiffZelm6Test, TruncatedAndLyingRecordsFailCleanly)
{
  const std::string sensor = SensorRecord(0.039f, 0.039f, 0, 0, 9);
  std::string camera = CameraRecord(0x5403, "");
  camera.resize(289, '\0');
  // Every prefix of either record: below the minimum the read fails, from it on the record is
  // read as if zero-filled.
  for (size_t size = 0; size <= sensor.size(); ++size) {
    for (const char* path : {"R1.tif", "S1.tif"}) {
      const std::string& record = path[0] == 'R' ? sensor : camera;
      if (size > record.size())
        continue;
      MetadataTiffZelm6 metadata;
      const size_t minimum = path[0] == 'R' ? 48 : 56;
      EXPECT_EQ(metadata.Parse(path, record.substr(0, size), 4, 3, 8), size >= minimum)
          << path << " " << size;
    }
  }
  // Magic numbers outside versions 1 to 9 are no sensor record.
  for (uint16_t magic : {0x5400, 0x540A, 0x5501, 0xFFFF, 0x0000}) {
    std::string record = sensor;
    StoreLittle<uint16_t>(reinterpret_cast<uint8_t*>(record.data()), magic);
    MetadataTiffZelm6 metadata;
    EXPECT_FALSE(metadata.Parse("R1.tif", record, 4, 3, 8)) << magic;
    EXPECT_EQ(metadata.GetSOPClass(), SOPClass::SecondaryCaptureImageStorage);
  }
  // Every version at every size from 48: no read outside the record, whatever it claims.
  for (int version = 1; version <= 9; ++version) {
    std::string record(400, '\x7f');
    StoreLittle<uint16_t>(reinterpret_cast<uint8_t*>(record.data()),
                          static_cast<uint16_t>(0x5400 + version));
    for (size_t size = 48; size <= record.size(); size += 7) {
      MetadataTiffZelm6 metadata;
      EXPECT_TRUE(metadata.Parse("B1.tif", record.substr(0, size), 190, 240, 8))
          << version << " " << size;
      EXPECT_LE(metadata.GetCommentText().size(), MetadataTiffZelm6::kCommentSize);
    }
  }
  // A record longer than the largest layout is read from its first 354 bytes.
  std::string longer = sensor + std::string(4096, '\xff');
  MetadataTiffZelm6 metadata;
  ASSERT_TRUE(metadata.Parse("R1.tif", longer, 4, 3, 8));
  EXPECT_EQ(metadata.GetSensorModel(), "Zep 4");
}

TEST(MetadataTiffZelm6Test, OldSensorRecordsGetDefaultSpacingsByImageSize)
{
  struct Case
  {
    const char* path;
    int32_t width;
    int32_t height;
    const char* model;
  } const cases[] = {
      {"R1.tif", 190, 240, "Zep 3"}, {"B1.tif", 480, 380, "Zep 3"}, {"R1.tif", 768, 512, "Zep 4"},
      {"R1.tif", 100, 100, "Zep 4"}, {"T1.tif", 190, 240, "Zep 4"},
  };
  for (const Case& c : cases) {
    MetadataTiffZelm6 metadata;
    ASSERT_TRUE(metadata.Parse(c.path, OldSensorRecord(5, "03/02/05"), c.width, c.height, 8));
    EXPECT_EQ(metadata.GetSensorModel(), c.model) << c.path << " " << c.width << "x" << c.height;
  }
}

TEST(MetadataTiffZelm6Test, ReadOfAFileWithoutRecordLeavesTheMetadataInvalid)
{
  MetadataTiffZelm6 metadata;
  EXPECT_FALSE(metadata.Read("/nonexistent/R0001.tif"));
  EXPECT_FALSE(metadata.IsValid());
  EXPECT_EQ(metadata.GetSensorModel(), "");
  EXPECT_FALSE(metadata.Apply(nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
