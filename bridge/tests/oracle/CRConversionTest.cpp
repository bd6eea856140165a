// The computed-radiography conversion of pydicom-made files: the SImage with its reduction to
// 12 bits and its inversion, and the 416-byte record at its offsets.
#include <algorithm>

#include "bridge/dicom/CCRTagsDicomFile.h"
#include "bridge/tests/oracle/ResultFileFixture.h"
#include "testing/TraceCapture.h"

namespace {

using velor::bridge::LoadDcmCRImage;
using velor::bridge::testing::At;
using velor::bridge::testing::ResultFileTest;
using velor::bridge::testing::TextAt;

// Builds JSON descriptions of small plates, has the fixture turn them into DICOM files, and checks
// what the computed-radiography conversion makes of them: samples, traces, record fields and
// refusals. Two parameterised suites cover the sample arithmetic and the image kind. The kind test
// asks the reader class directly; the others go through LoadDcmCRImage. Images come from the
// fixture, which frees their pixels at teardown, also after a failed assertion. The text builder
// puts its last argument behind the pixel list, so a non-empty one has to begin with a comma.
std::string CRFile(int bitsAllocated, int bitsStored, const std::string& photometric,
                   const std::string& pixels, const std::string& extra = "")
{
  return R"({"sop": "1.2.840.10008.5.1.4.1.1.1", "modality": "CR", "rows": 2, "columns": 2,
             "samples": 1, "bits_allocated": )" +
         std::to_string(bitsAllocated) + R"(, "bits_stored": )" + std::to_string(bitsStored) +
         R"(, "photometric": ")" + photometric + R"(", "pixels": )" + pixels + extra + "}";
}

// One plate: how its samples are stored, and the depth and values wanted after the conversion.
struct SampleCase
{
  const char* name;
  int bitsAllocated;
  // In these cases 16 stored bits lead to a reduction to 12, while 10 and 12 keep their depth.
  int bitsStored;
  const char* photometric;
  // A JSON array, pasted into the description as it stands.
  const char* pixels;
  int32_t bitsAfter;
  std::vector<uint16_t> expected;
};

class CRSampleTest : public ResultFileTest, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P(CRSampleTest, SamplesAreReducedAndInvertedInPlace)
{
  const SampleCase& c = GetParam();
  const std::string path =
      Make("cr.dcm", CRFile(c.bitsAllocated, c.bitsStored, c.photometric, c.pixels));
  SImage& image = NewImage();
  SIlmoAcquisition record{};
  ASSERT_TRUE(LoadDcmCRImage(path, &image, &record));
  // Samples16 sizes its copy from these fields, so they have to be right before the sample values
  // mean anything.
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.samplesPerPixel, 1u);
  EXPECT_EQ(image.bitsPerSample, c.bitsAfter);
  EXPECT_EQ(Samples16(image), c.expected);
}

// The reduction stretches the range from minimum to maximum over 0 to 4095 and drops the fraction:
// between 1000 and 5000, the sample 3000 gives 2000 * 4095 / 4000 = 2047.5, so 2047. MONOCHROME1
// samples are then subtracted from the highest value of the depth: 4095 - 2047 = 2048 after the
// reduction, 1023 - 23 = 1000 for ten bits. A flat image has no range to stretch and gives zeros.
INSTANTIATE_TEST_SUITE_P(Cases, CRSampleTest,
                         ::testing::Values(SampleCase{"Monochrome2Reduced",
                                                      16,
                                                      16,
                                                      "MONOCHROME2",
                                                      "[1000, 3000, 5000, 2000]",
                                                      12,
                                                      {0, 2047, 4095, 1023}},
                                           SampleCase{"Monochrome1ReducedThenInverted",
                                                      16,
                                                      16,
                                                      "MONOCHROME1",
                                                      "[1000, 3000, 5000, 2000]",
                                                      12,
                                                      {4095, 2048, 0, 3072}},
                                           SampleCase{"Monochrome1TwelveBitsInverted",
                                                      16,
                                                      12,
                                                      "MONOCHROME1",
                                                      "[0, 100, 4000, 4095]",
                                                      12,
                                                      {4095, 3995, 95, 0}},
                                           SampleCase{"FlatImageBecomesZero",
                                                      16,
                                                      16,
                                                      "MONOCHROME2",
                                                      "[300, 300, 300, 300]",
                                                      12,
                                                      {0, 0, 0, 0}},
                                           SampleCase{"TenBitsInvertedNotReduced",
                                                      16,
                                                      10,
                                                      "MONOCHROME1",
                                                      "[0, 23, 1000, 1023]",
                                                      10,
                                                      {1023, 1000, 23, 0}},
                                           SampleCase{"TenBitsMonochrome2Unchanged",
                                                      16,
                                                      10,
                                                      "MONOCHROME2",
                                                      "[0, 23, 1000, 1023]",
                                                      10,
                                                      {0, 23, 1000, 1023}}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                           // GoogleTest accepts letters, digits and underscores here, and each
                           // name must be unique in the suite.
                           return std::string(info.param.name);
                         });

// A flat image is reported once, not once per sample.
TEST_F(ResultFileTest, AFlatImageIsReportedOnce)
{
  const std::string path = Make("flat.dcm", CRFile(16, 16, "MONOCHROME2", "[7, 7, 7, 7]"));
  // Set up before the conversion so that its trace is caught.
  velor::testing::TraceCapture capture;
  SImage& image = NewImage();
  SIlmoAcquisition record{};
  ASSERT_TRUE(LoadDcmCRImage(path, &image, &record));
  const auto texts = capture.Texts();
  // Whole texts are compared, so the trailing blank counts.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Image with Max == Min --> no data "), 1);
}

TEST_F(ResultFileTest, TheRecordHoldsKindSpacingHolderAndNamesAtTheirOffsets)
{
  // The double backslash stays as it is in the raw string and is a JSON escape for one backslash,
  // which is DICOM's separator between the two spacing values.
  const std::string path = Make(
      "cr.dcm", CRFile(16, 12, "MONOCHROME2", "[1, 2, 3, 4]",
                       R"(, "elements": [["0018,0015", "CS", "JAW"], ["0008,0070", "LO", "Solvex"],
                            ["0008,1090", "LO", "Scanner 5"], ["0018,1164", "DS", "0.1\\0.2"]],
                          "private": [["0009,117C", "US", 3]])"));
  SImage& image = NewImage();
  SIlmoAcquisition record{};
  ASSERT_TRUE(LoadDcmCRImage(path, &image, &record));
  EXPECT_EQ(At<int32_t>(&record, 4), 15);
  EXPECT_DOUBLE_EQ(At<double>(&record, 8), 0.2);  // column spacing, the second value
  EXPECT_DOUBLE_EQ(At<double>(&record, 16), 0.1); // row spacing, the first value
  // From the private element 0009,117C.
  EXPECT_EQ(At<int16_t>(&record, 88), 3);
  EXPECT_EQ(TextAt(&record, 282), "Solvex");
  EXPECT_EQ(TextAt(&record, 346), "Scanner 5");
  EXPECT_EQ(At<int32_t>(&record, 0), 0);
}

// The two inputs that decide the kind, and the kind expected.
struct KindCase
{
  const char* bodyPart;
  bool anatomicSequence;
  int32_t kind;
};

class CRKindTest : public ResultFileTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(CRKindTest, BodyPartAndAnatomicSequenceGiveTheKind)
{
  const KindCase& c = GetParam();
  // The last literal closes the quote around the body part and both arrays.
  std::string extra = std::string(R"(, "elements": [["0018,0015", "CS", ")") + c.bodyPart + "\"]]";
  if (c.anatomicSequence)
    extra += R"(, "codes": {"0008,2228": ["T-11170"]})";
  const std::string path = Make("kind.dcm", CRFile(16, 12, "MONOCHROME2", "[1,2,3,4]", extra));
  // No SImage is needed: the kind can be asked of the reader once the file is loaded.
  CCRTagsDicomFile reader;
  ASSERT_TRUE(reader.Load(path));
  EXPECT_EQ(reader.GetImageKind(), c.kind);
}

// The sequence turns JAW from 15 into 14, but it does not make a kind by itself: HAND gives 0 with
// the sequence present.
INSTANTIATE_TEST_SUITE_P(Cases, CRKindTest,
                         ::testing::Values(KindCase{"JAW", false, 15}, KindCase{"JAW", true, 14},
                                           KindCase{"SKULL", false, 16},
                                           KindCase{"HAND", true, 0}));

TEST_F(ResultFileTest, MissingValuesGiveTheResetValues)
{
  // No optional elements at all: the numbers come out as zero, and both names as a placeholder
  // text rather than an empty one.
  const std::string path = Make("bare.dcm", CRFile(16, 12, "MONOCHROME2", "[1, 2, 3, 4]"));
  SImage& image = NewImage();
  SIlmoAcquisition record{};
  ASSERT_TRUE(LoadDcmCRImage(path, &image, &record));
  EXPECT_EQ(At<int32_t>(&record, 4), 0);
  EXPECT_EQ(At<double>(&record, 8), 0.0);
  EXPECT_EQ(TextAt(&record, 282), "Unknown");
  EXPECT_EQ(TextAt(&record, 346), "Unknown");
}

// What the conversion refuses: an 8-bit plate, a file that is not DICOM, no pixel data, and
// (the bounds) a sample width that bits stored and bits allocated disagree on, and texts larger
// than the reader's buffer or the record's field.
TEST_F(ResultFileTest, TheConversionRefusesWhatItCannotCarry)
{
  SIlmoAcquisition record{};
  // A refusal has to leave no pixels in the image either. Each call takes a fresh image, so pixels
  // of an earlier case cannot be mistaken for those of a later one.
  const auto fails = [&](const std::string& path) {
    SImage& image = NewImage();
    const bool converted = LoadDcmCRImage(path, &image, &record);
    return !converted && image.pixels == nullptr;
  };
  EXPECT_TRUE(fails(Make("eight.dcm", CRFile(8, 8, "MONOCHROME2", "[1, 2, 3, 4]"))));
  EXPECT_TRUE(fails(root_.Write("text.dcm", "not a DICOM file")));
  EXPECT_TRUE(fails(Make("nopixels.dcm", R"({"sop": "1.2.840.10008.5.1.4.1.1.1", "rows": 2,
      "columns": 2, "samples": 1, "bits_allocated": 16, "bits_stored": 12,
      "photometric": "MONOCHROME2"})")));
  // Eight bits stored in two-byte samples: the buffer would be half the size the copy needs.
  EXPECT_TRUE(fails(Make("wide.dcm", CRFile(16, 8, "MONOCHROME2", "[1, 2, 3, 4]"))));
  // An empty path is refused even with no image to fill; the helper above always supplies one, so
  // this case calls the conversion itself.
  EXPECT_FALSE(LoadDcmCRImage("", nullptr, &record));

  // The two lengths meet different limits: 300 characters are too many for the reader, which gives
  // no value, while 100 pass the reader and are cut by the record. Neither makes the conversion
  // fail.
  const std::string longName(300, 'M');
  const std::string path =
      Make("long.dcm", CRFile(16, 12, "MONOCHROME2", "[1, 2, 3, 4]",
                              R"(, "elements": [["0008,0070", "LO", ")" + longName +
                                  R"("], ["0008,1090", "LO", ")" + std::string(100, 'X') + "\"]]"));
  SImage& image = NewImage();
  SIlmoAcquisition longRecord{};
  ASSERT_TRUE(LoadDcmCRImage(path, &image, &longRecord));
  // This field has 64 bytes up to the next one at 346, where 63 characters and the terminator are
  // kept.
  EXPECT_EQ(TextAt(&longRecord, 282), "Unknown");            // refused by the reader
  EXPECT_EQ(TextAt(&longRecord, 346), std::string(63, 'X')); // cut to its field
}

} // namespace
