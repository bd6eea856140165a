// The conversions of panoramic, cephalometric, intraoral and video files that pydicom writes,
// read back at the records' packed offsets; the general conversion's choice of kind.
#include "bridge/dicom/CCommonTagsDicomFile.h"
#include "bridge/machines/PanoramicMachineTable.h"
#include "bridge/tests/oracle/ResultFileFixture.h"
#include "platform/win32/MemoryHandle.h"

namespace {

using namespace velor::bridge;
using velor::bridge::testing::At;
using velor::bridge::testing::ResultFileTest;
using velor::bridge::testing::TextAt;

// Checks the direct panoramic, cephalometric, intraoral and video conversions, then the general
// one that picks the record from the SOP class and modality, and last the common reader by itself.
// A conversion test describes a small image in JSON, has the fixture write it, converts it and
// looks at the record, mostly at fixed byte offsets. The direct conversions fill a record the
// caller provides; the general one allocates it, and the caller frees it. The texts of a video
// record are separate blocks in both cases, and the caller frees them too.
constexpr const char* kDx = "1.2.840.10008.5.1.4.1.1.1.1";
constexpr const char* kIntraoral = "1.2.840.10008.5.1.4.1.1.1.3";
// The DICOM class for endoscopic still images; together with modality XC it is taken as video.
constexpr const char* kVideo = "1.2.840.10008.5.1.4.1.1.77.1.1";

// Four MONOCHROME2 samples of 12 bits, enough for tests that look at the record rather than the
// pixels. The last argument follows the pixel list and must start with a comma unless it is empty.
std::string Image(const std::string& sop, const std::string& modality, const std::string& rest)
{
  return R"({"sop": ")" + sop + R"(", "modality": ")" + modality +
         R"(", "rows": 2, "columns": 2, "samples": 1, "bits_allocated": 16, "bits_stored": 12,
            "photometric": "MONOCHROME2", "pixels": [1, 2, 3, 4])" +
         rest + "}";
}

// Some values change their unit on the way: the tube current goes from 7000 microamperes to 7
// (offset 37), the exposure time from 250 milliseconds to 0.25 seconds (offset 41), and the dose
// value of 0018,115E is multiplied by 100, from 0.5 to 50 (offset 91).
TEST_F(ResultFileTest, APanoramicFileFillsSexposureData)
{
  const std::string path = Make("pano.dcm", Image(kDx, "PX", R"(,
      "elements": [["0018,0060", "DS", "70"], ["0018,1150", "IS", "250"],
                   ["0018,8151", "DS", "7000"], ["0018,115E", "DS", "0.5"],
                   ["0018,1164", "DS", "0.1\\0.2"], ["0028,0030", "DS", "0.3\\0.4"],
                   ["0018,700A", "SH", "SN-42"], ["0018,700C", "DA", "20240131"],
                   ["0008,1090", "LO", "Unknown unit"]],
      "private": [["0009,1121", "US", 12], ["0009,1123", "US", 2],
                  ["0009,1124", "OB", "AQACAAMABAA="]])"));
  SImage& image = NewImage();
  SEXPOSURE_DATA record{};
  ASSERT_TRUE(LoadDcmPanoImage(path, &image, &record));
  EXPECT_EQ(At<uint16_t>(&record, 0), 12);
  // With a model that is not in the table, the program name is the letter P followed by the
  // program number.
  EXPECT_EQ(TextAt(&record, 2), "P12");
  EXPECT_EQ(At<uint8_t>(&record, 32), 0);
  EXPECT_FLOAT_EQ(At<float>(&record, 33), 70.0f);
  EXPECT_FLOAT_EQ(At<float>(&record, 37), 7.0f);
  EXPECT_FLOAT_EQ(At<float>(&record, 41), 0.25f);
  EXPECT_EQ(At<uint32_t>(&record, 45), 0u);
  // Taken from 0009,1123; the zone list of 0009,1124 follows from offset 51 as 16-bit values.
  EXPECT_EQ(At<int16_t>(&record, 49), 2);
  EXPECT_EQ(At<int16_t>(&record, 51), 1);
  EXPECT_EQ(At<int16_t>(&record, 53), 2);
  EXPECT_EQ(At<int16_t>(&record, 55), 3);
  EXPECT_EQ(At<int16_t>(&record, 57), 4);
  EXPECT_FLOAT_EQ(At<float>(&record, 91), 50.0f);
  EXPECT_FLOAT_EQ(At<float>(&record, 95), 0.0f);
  EXPECT_EQ(At<int32_t>(&record, 99), 1);
  // Both spacings are stored column first, although DICOM gives the row spacing first: 0018,1164
  // fills 103 and 111, 0028,0030 fills 119 and 127.
  EXPECT_DOUBLE_EQ(At<double>(&record, 103), 0.2);
  EXPECT_DOUBLE_EQ(At<double>(&record, 111), 0.1);
  EXPECT_DOUBLE_EQ(At<double>(&record, 119), 0.4);
  EXPECT_DOUBLE_EQ(At<double>(&record, 127), 0.3);
  EXPECT_EQ(TextAt(&record, 135), "SN-42");
  EXPECT_EQ(TextAt(&record, 200), "20240131");
  EXPECT_EQ(At<uint32_t>(&record, 211), 255u); // no machine row for the model
}

// With and without the detector manufacturer (0018,702B): the V610's row names no digitizer, so
// the model alone finds it.
TEST_F(ResultFileTest, ANamedPanoramicModelTakesItsRowAndTheV610ItsRegionCode)
{
  // The detector text is spliced into the elements list, so it carries its own leading comma.
  for (const std::string detector : {"", R"(, ["0018,702B", "LO", "Solvex"])"}) {
    const std::string path = Make("v610.dcm", Image(kDx, "PX",
                                                    R"(,
      "elements": [["0008,1090", "LO", "V610"], ["0018,1405", "IS", "1500"])" +
                                                        detector + R"(],
      "codes": {"0008,2218": ["T-D121"]}, "private": [["0009,1121", "US", 7]])"));
    SImage& image = NewImage();
    SEXPOSURE_DATA record{};
    ASSERT_TRUE(LoadDcmPanoImage(path, &image, &record)) << detector;
    // For this model the region code takes the place of P7, the name that program number 7 would
    // otherwise give.
    EXPECT_EQ(TextAt(&record, 2), "T-D121");
    EXPECT_EQ(At<uint32_t>(&record, 211), HardwareCodeByModel("V610")) << detector;
    // 255 means no row was found. Without this line, two failed lookups would agree with each
    // other and pass.
    EXPECT_NE(At<uint32_t>(&record, 211), 255u) << detector;
    // The 1500 of 0018,1405 divided by 1000.
    EXPECT_FLOAT_EQ(At<float>(&record, 95), 1.5f);
    EXPECT_EQ(At<int32_t>(&record, 99), 2);
  }
}

// Empty values where the panoramic reader copies bytes read as values of no bytes: an empty Code
// Value of the anatomic region (which the V610 takes as its program name) gives an empty name, an
// empty zone list zero zones, and an empty code of the primary anatomic structure is no trouble.
TEST_F(ResultFileTest, EmptyValuesOfAPanoramicFileReadAsNoBytes)
{
  struct Case
  {
    const char* name;
    std::string rest;
    const char* programName;
  };
  // The first case shows that an empty region code still counts as given: the name is empty and
  // does not fall back to P7. The second announces two zones but lists none. The third puts an
  // empty code ahead of a filled one.
  const Case cases[] = {
      {"empty region code", R"(, "elements": [["0008,1090", "LO", "V610"]],
          "codes": {"0008,2218": [""]}, "private": [["0009,1121", "US", 7]])",
       ""},
      {"empty zone list", R"(, "private": [["0009,1121", "US", 12], ["0009,1123", "US", 2],
                                           ["0009,1124", "OB", ""]])",
       "P12"},
      {"empty structure code", R"(, "codes": {"0008,2228": ["", "T-11170"]},
          "private": [["0009,1121", "US", 3]])",
       "P3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make("empty.dcm", Image(kDx, "PX", c.rest));
    SImage& image = NewImage();
    SEXPOSURE_DATA record{};
    ASSERT_TRUE(LoadDcmPanoImage(path, &image, &record));
    EXPECT_EQ(TextAt(&record, 2), c.programName);
    // Twenty 16-bit zone slots lie between 51 and 91, and none may hold a stray value.
    for (size_t offset = 51; offset < 91; offset += 2)
      EXPECT_EQ(At<int16_t>(&record, offset), 0) << offset;
  }
}

// The angle is the decimal text in the file, nAngle the whole number stored in the record, and
// right the side flag.
struct CephCase
{
  int program;
  const char* angle;
  int16_t nAngle;
  uint8_t right;
};

class CephTest : public ResultFileTest, public ::testing::WithParamInterface<CephCase>
{
};

TEST_P(CephTest, AngleAndSideFollowTheProgramAndTheAngle)
{
  const CephCase& c = GetParam();
  const std::string path = Make("ceph.dcm", Image(kDx, "DX",
                                                  R"(,
      "elements": [["0018,1510", "DS", ")" + std::string(c.angle) +
                                                      R"("],
                   ["0018,1164", "DS", "0.1\\0.2"], ["0018,700A", "SH", "C-1"]],
      "private": [["0009,1121", "US", )" + std::to_string(c.program) +
                                                      "]]"));
  SImage& image = NewImage();
  SCNT_EXPOSURE_DATA record{};
  ASSERT_TRUE(LoadDcmCephImage(path, &image, &record));
  EXPECT_EQ(At<uint16_t>(&record, 0), c.program);
  EXPECT_EQ(TextAt(&record, 2), "P" + std::to_string(c.program));
  EXPECT_EQ(At<int16_t>(&record, 48), c.nAngle);
  EXPECT_EQ(At<uint8_t>(&record, 288), c.right);
  EXPECT_EQ(At<int32_t>(&record, 58), 1);
  // The file gives nothing for these two doubles, and they default to 1 rather than 0.
  EXPECT_DOUBLE_EQ(At<double>(&record, 66), 1.0);
  EXPECT_DOUBLE_EQ(At<double>(&record, 138), 1.0);
  for (size_t offset : {74u, 100u, 137u, 146u, 195u})
    EXPECT_EQ(At<uint8_t>(&record, offset), 0) << offset;
  EXPECT_DOUBLE_EQ(At<double>(&record, 196), 0.2);
  EXPECT_DOUBLE_EQ(At<double>(&record, 204), 0.1);
  EXPECT_EQ(TextAt(&record, 212), "C-1");
  // The date a record gets when the file has none.
  EXPECT_EQ(TextAt(&record, 277), "19000101");
  // Zero because the file has no 0018,1401; the unit of code 4 below shows the value being carried
  // over.
  EXPECT_EQ(At<uint32_t>(&record, 289), 0u);
}

// The fraction is cut towards zero, so -12.7 gives -12 and not -13. Program 100 stores no angle,
// yet its side flag is still 1: the flag follows the negative angle in the file, not the stored 0.
// With 30 degrees it is 0.
INSTANTIATE_TEST_SUITE_P(Cases, CephTest,
                         ::testing::Values(CephCase{195, "-12.7", -12, 1},
                                           CephCase{100, "-12.7", 0, 1},
                                           CephCase{195, "30", 30, 0}));

// A reduction would bring 60000 down to 4095 and the depth to 12. For unit code 4 the 16-bit
// samples and the depth have to come through unchanged.
TEST_F(ResultFileTest, ACephalometricUnitOfCode4KeepsItsCentreAndItsDepth)
{
  const std::string path = Make("ceph4.dcm", R"({"sop": "1.2.840.10008.5.1.4.1.1.1.1",
      "modality": "DX", "rows": 2, "columns": 2, "samples": 1, "bits_allocated": 16,
      "bits_stored": 16, "photometric": "MONOCHROME2", "pixels": [1000, 2000, 3000, 60000],
      "elements": [["0018,1401", "LO", "4"]],
      "private": [["0009,1159", "US", [321, 654]]]})");
  SImage& image = NewImage();
  SCNT_EXPOSURE_DATA record{};
  ASSERT_TRUE(LoadDcmCephImage(path, &image, &record));
  // The two values of 0009,1159, in file order.
  EXPECT_EQ(At<int16_t>(&record, 62), 321);
  EXPECT_EQ(At<int16_t>(&record, 64), 654);
  EXPECT_EQ(At<uint32_t>(&record, 289), 4u);
  EXPECT_EQ(image.bitsPerSample, 16);
  EXPECT_EQ(Samples16(image), (std::vector<uint16_t>{1000, 2000, 3000, 60000}));
}

// 4 x 4, MONOCHROME1, 16 bits: after the reduction and the inversion the sensor's padding
// (4095 before the inversion) is 0, counted along the first half of each edge.
TEST_F(ResultFileTest, AnIntraoralFileFillsItsRecordAndCountsThePaddingAtTheEdges)
{
  // The 9000 samples are the maximum: 4095 after the reduction, 0 after the inversion, which is
  // the padding value (4095) inverted.
  const std::string path = Make("zep.dcm", R"({"sop": "1.2.840.10008.5.1.4.1.1.1.3",
      "modality": "IO", "rows": 4, "columns": 4, "samples": 1, "bits_allocated": 16,
      "bits_stored": 16, "photometric": "MONOCHROME1",
      "pixels": [9000, 9000, 100, 100,  9000, 100, 100, 100,  100, 100, 100, 9000,
                 9000, 100, 100, 9000],
      "elements": [["0018,1401", "LO", "7"], ["0018,1164", "DS", "0.019\\0.02"],
                   ["0018,700A", "SH", "0123456789ABCDEFGHIJ"], ["0018,700C", "DA", "20240131"]],
      "private": [["0009,1133", "US", 10], ["0009,1134", "US", 4000]]})");
  SImage& image = NewImage();
  SZepAcquisitionData record{};
  ASSERT_TRUE(LoadDcmZepImage(path, &image, &record));
  // Unlike the cephalometric unit of code 4, this image is reduced. Its minimum is 100, so those
  // samples become 0 and, after the inversion, 4095.
  EXPECT_EQ(image.bitsPerSample, 12);
  EXPECT_EQ(Samples16(image)[0], 0); // 9000 is the maximum: 4095, inverted 0
  EXPECT_EQ(At<int32_t>(&record, 0), 7);
  EXPECT_DOUBLE_EQ(At<double>(&record, 8), 0.02);
  EXPECT_DOUBLE_EQ(At<double>(&record, 16), 0.019);
  // The field runs from 24 to the date at 40, which leaves room for the terminator after 15
  // characters.
  EXPECT_EQ(TextAt(&record, 24), "0123456789ABCDE"); // cut to 15 characters
  EXPECT_EQ(TextAt(&record, 40), "20240131");
  EXPECT_EQ(At<int16_t>(&record, 50), 10);
  EXPECT_EQ(At<int16_t>(&record, 52), 4000);
  // TL: last row from its first sample (9000 100) -> 1; first column upwards from the last row
  // (9000 100) -> 1. TR: last row from its last sample (9000 100) -> 1; last column upwards
  // (9000 9000) -> 2. BL: first row (9000 9000) -> 2; first column downwards (9000 9000) -> 2.
  // BR: first row from its end (100 100) -> 0; last column downwards (100 100) -> 0.
  EXPECT_EQ(At<int32_t>(&record, 56), 1);
  // Each corner has two 32-bit counts, the one along the row first and the one along the column
  // four bytes on. Half an edge is two samples in this image, so 2 is the highest count possible.
  EXPECT_EQ(At<int32_t>(&record, 60), 1);
  EXPECT_EQ(At<int32_t>(&record, 64), 1);
  EXPECT_EQ(At<int32_t>(&record, 68), 2);
  EXPECT_EQ(At<int32_t>(&record, 72), 2);
  EXPECT_EQ(At<int32_t>(&record, 76), 2);
  EXPECT_EQ(At<int32_t>(&record, 80), 0);
  EXPECT_EQ(At<int32_t>(&record, 84), 0);
  // The record is 136 bytes long, so 135 is its last byte.
  for (size_t offset : {4u, 88u, 135u})
    EXPECT_EQ(At<uint8_t>(&record, offset), 0) << offset;
}

TEST_F(ResultFileTest, AVideoFileGivesThreeTextBlocks)
{
  const std::string path = Make("video.dcm", R"({"sop": "1.2.840.10008.5.1.4.1.1.77.1.1",
      "modality": "XC", "rows": 2, "columns": 2, "samples": 3, "bits_allocated": 8,
      "bits_stored": 8, "photometric": "RGB", "pixels": [1,2,3,4,5,6,7,8,9,10,11,12],
      "elements": [["0008,1090", "LO", "Cam 3"], ["0020,4000", "LT", "upper jaw"]],
      "codes": {"0008,2228": ["T-5421", "T-5422"]}})");
  SImage& image = NewImage();
  SVideoAcquisition record{};
  ASSERT_TRUE(LoadDcmVideoImage(path, &image, &record));
  EXPECT_EQ(image.samplesPerPixel, 3u);
  EXPECT_EQ(image.bitsPerSample, 8);
  EXPECT_STREQ(record.strModelName, "Cam 3");
  // The block has two bytes for each character and two more: 12 for the five characters here,
  // although the text with its terminator takes 6.
  EXPECT_EQ(win32::MemorySize(record.strModelName), 2 * 5 + 2u);
  // The codes of the sequence in file order, joined by a comma without a blank.
  EXPECT_STREQ(record.strAnatomicCodes, "T-5421,T-5422");
  EXPECT_STREQ(record.strComments, "upper jaw");
  for (char* block : {record.strModelName, record.strAnatomicCodes, record.strComments})
    win32::FreeMemory(block);
}

// The size is the byte count of the allocated record; 0 goes with a file that gives no kind.
struct KindCase
{
  const char* sop;
  const char* modality;
  ResultKind kind;
  size_t size;
};

class GeneralConversionTest : public ResultFileTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(GeneralConversionTest, TheSopClassAndModalityPickTheRecord)
{
  const KindCase& c = GetParam();
  const std::string path = Make("any.dcm", Image(c.sop, c.modality, ""));
  SImage& image = NewImage();
  void* record = nullptr;
  ResultKind kind = ResultKind::None;
  // The conversion allocates the record and reports its type through kind, which tells the caller
  // what the untyped pointer may be cast to.
  const bool converted = LoadDcmResult(path, &image, record, kind);
  EXPECT_EQ(kind, c.kind);
  EXPECT_EQ(converted, c.kind != ResultKind::None);
  if (record != nullptr) {
    EXPECT_EQ(win32::MemorySize(record), c.size);
    // The text pointers sit inside the record, so their blocks have to be freed before it.
    if (kind == ResultKind::Video) {
      auto* video = static_cast<SVideoAcquisition*>(record);
      for (char* block : {video->strModelName, video->strAnatomicCodes, video->strComments})
        win32::FreeMemory(block);
    }
    win32::FreeMemory(record);
  }
}

// The sizes are those of packed records: the panoramic one ends with the four bytes at 211, hence
// 215, and the cephalometric one with the four at 289, hence 293. The video record holds pointers,
// whose width depends on the build, so its size is taken from the type. The CT file shows that an
// unsupported class gives no kind and a failed conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralConversionTest,
    ::testing::Values(
        KindCase{kDx, "PX", ResultKind::Panoramic, 215},
        KindCase{"1.2.840.10008.5.1.4.1.1.1.1.1", "DX", ResultKind::Cephalometric, 293},
        KindCase{"1.2.840.10008.5.1.4.1.1.1", "CR", ResultKind::ComputedRadiography, 416},
        KindCase{kIntraoral, "IO", ResultKind::Intraoral, 136},
        KindCase{kVideo, "XC", ResultKind::Video, sizeof(SVideoAcquisition)},
        KindCase{"1.2.840.10008.5.1.4.1.1.2", "CT", ResultKind::None, 0}));

// The reader's own cases: RGB, a file without Bits Stored, an icon whose first item is RGB, the
// exposure values in their units.
TEST_F(ResultFileTest, TheReaderTakesSamplesIconAndExposureAsTheFileHasThem)
{
  CCommonTagsDicomFile reader;
  ASSERT_TRUE(reader.Load(Make("rgb.dcm", R"({"rows": 1, "columns": 2, "samples": 3,
      "bits_allocated": 8, "bits_stored": 8, "photometric": "RGB", "pixels": [1,2,3,4,5,6],
      "elements": [["0018,1150", "IS", "250"], ["0018,8151", "DS", "7000"]],
      "icon": [{"rows": 1, "columns": 1, "samples": 3, "photometric": "RGB",
                "bits_allocated": 8, "bits_stored": 8, "pixels": [1, 2, 3]},
               {"rows": 1, "columns": 1, "samples": 1, "photometric": "MONOCHROME2",
                "bits_allocated": 8, "bits_stored": 8, "pixels": [9]}]})")));
  EXPECT_EQ(reader.GetSamplesPerPixel(), 3u);
  ASSERT_NE(reader.GetPixelBuffer(), nullptr);
  // Index 5 is the last of the 1 x 2 x 3 one-byte samples.
  EXPECT_EQ(static_cast<const uint8_t*>(reader.GetPixelBuffer())[5], 6);
  // The first icon item decides: it is RGB and gives no icon, and the monochrome item behind it is
  // not used instead.
  EXPECT_EQ(reader.GetIconBuffer(), nullptr);
  EXPECT_DOUBLE_EQ(reader.GetExposureTime(), 0.25);
  EXPECT_DOUBLE_EQ(reader.GetTubeCurrent(), 7.0);

  // The same reader is loaded again, so this also checks that the pixel buffer and Bits Stored of
  // the first file do not survive into the second.
  ASSERT_TRUE(reader.Load(Make("nobits.dcm", R"({"rows": 2, "columns": 2, "samples": 1,
      "bits_allocated": 16, "photometric": "MONOCHROME1", "pixels": [1, 2, 3, 4],
      "icon": [{"rows": 1, "columns": 2, "samples": 1, "photometric": "MONOCHROME1",
                "bits_allocated": 8, "bits_stored": 8, "pixels": [10, 250]}]})")));
  // A missing Bits Stored does not fail the load. It reads as 0 and leaves no pixel buffer, but
  // the icon has a description of its own and is still available.
  EXPECT_EQ(reader.GetBitsStored(), 0);
  EXPECT_TRUE(reader.IsInverted());
  EXPECT_EQ(reader.GetPixelBuffer(), nullptr);
  ASSERT_NE(reader.GetIconBuffer(), nullptr);
  EXPECT_TRUE(reader.IsIconInverted());
  reader.Close();
  EXPECT_EQ(reader.GetIconBuffer(), nullptr);
}

} // namespace
