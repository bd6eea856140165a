/*
 * Feeds DICOM files to FillRawImage and checks what comes back: the return value, the pixel
 * spacing or the error lines left in the trace. Two builders assemble small 12-bit grey images
 * element by element, and the tests write them into a temporary root, while the last test reads
 * the corpus folder in the source tree in place. Each test walks a table of cases and makes a new
 * image and spacing for every case. A refusal is judged by its complete error text, so rewording a
 * message in the reader or the processing means changing the tables here too.
 */
#include "twain/imageprocessing/FillRawImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

namespace {

using velor::testing::DicomByteBuilder;

constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kCrImageStorage = "1.2.840.10008.5.1.4.1.1.1";
constexpr const char* kDxImageStorage = "1.2.840.10008.5.1.4.1.1.1.1";

// A 12-bit grey image of 16 x 12 with the spacing elements given (empty: absent).
std::vector<uint8_t> SpacedImage(const char* sopClass, const char* modality,
                                 const std::string& imagerSpacing, const std::string& spacing)
{
  // Elements are appended in ascending tag order, as a DICOM data set requires, so a new one has
  // to go in at its sorted place and not at the end.
  constexpr uint16_t kRows = 12;
  constexpr uint16_t kColumns = 16;
  DicomByteBuilder b(true, false);
  b.Text(0x0008, 0x0016, "UI", sopClass);
  b.Text(0x0008, 0x0018, "UI", "2.25.4719306.47.1");
  b.Text(0x0008, 0x0060, "CS", modality);
  // An empty string leaves the element out altogether, which is a different file from one that
  // holds the element with an empty value.
  if (!imagerSpacing.empty())
    b.Text(0x0018, 0x1164, "DS", imagerSpacing);
  b.Short(0x0028, 0x0002, 1);
  b.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  b.Short(0x0028, 0x0010, kRows);
  b.Short(0x0028, 0x0011, kColumns);
  if (!spacing.empty())
    b.Text(0x0028, 0x0030, "DS", spacing);
  // Samples of 12 bits in 16-bit words, high bit 11 and unsigned: the values lie in the low bits
  // and run from 0 to 4095.
  b.Short(0x0028, 0x0100, 16);
  b.Short(0x0028, 0x0101, 12);
  b.Short(0x0028, 0x0102, 11);
  b.Short(0x0028, 0x0103, 0);
  // A ramp in steps of 21 over 192 samples. The last is 191 * 21 = 4011, so the modulo changes
  // nothing at this size; it keeps the values within 12 bits if the image grows beyond 195
  // samples.
  std::vector<uint16_t> samples(kRows * kColumns);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<uint16_t>(i * 21 % 4096);
  b.Element(0x7FE0, 0x0010, "OW", velor::testing::DicomWords(samples));
  return velor::testing::DicomPartTenFile(kExplicitLittle, b.bytes);
}

// The spacing comes from the second Imager Pixel Spacing value of a CR image or of a DX
// equipment, else it is 0.25 mm; Pixel Spacing alone does not change it.
TEST(FillRawImageTest, PixelSpacingFromImagerPixelSpacingElseTheDefault)
{
  velor::testing::TempSystemRoot root;
  struct Case
  {
    // Also the file's name in the root, so it has to be unique and fit for a path.
    const char* name;
    const char* sopClass;
    const char* modality;
    std::string imagerSpacing;
    std::string spacing;
    float expected;
  };
  // The doubled backslash is one character in the file, DICOM's separator between values. The two
  // imager values differ in each pair, so taking the first would show: "0.1\0.12" must give 0.12
  // and not 0.1.
  const std::vector<Case> cases = {
      {"cr_both", kCrImageStorage, "CR", "0.1\\0.12", "0.0875\\0.09", 0.12f},
      {"cr_pixel_spacing_only", kCrImageStorage, "CR", "", "0.0875\\0.09", 0.25f},
      {"cr_none", kCrImageStorage, "CR", "", "", 0.25f},
      {"dx_imager", kDxImageStorage, "DX", "0.05\\0.06", "", 0.06f},
      {"dx_pixel_spacing_only", kDxImageStorage, "DX", "", "0.05\\0.05", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root.File(std::string(c.name) + ".dcm");
    velor::testing::WriteFileBytes(path,
                                   SpacedImage(c.sopClass, c.modality, c.imagerSpacing, c.spacing));
    VXImage image;
    // No case expects a negative spacing, so a call that succeeds without setting it fails the
    // comparison below.
    float spacing = -1.0f;
    EXPECT_TRUE(velor::twain::FillRawImage(path, image, spacing));
    EXPECT_FLOAT_EQ(spacing, c.expected);
  }
}

// The texts of the captured error messages, in the order they were traced. Messages of other
// levels are dropped, so added information lines do not disturb the tests that compare the whole
// list.
std::vector<std::string> ErrorLines(const velor::testing::TraceCapture& trace)
{
  std::vector<std::string> errors;
  for (const TraceLog::Message& message : trace.Messages())
    if (message.level == TraceLog::ERROR)
      errors.push_back(message.text);
  return errors;
}

// A 12-bit grey image of the given sides, pixel data last; no model name when model is null.
std::vector<uint8_t> SizedImage(const char* syntax, const char* sopClass, const char* model,
                                uint16_t rows, uint16_t columns, bool withPixels = true)
{
  // The modality is IO whatever SOP class is passed, and no spacing element is written.
  DicomByteBuilder b(true, false);
  b.Text(0x0008, 0x0016, "UI", sopClass);
  b.Text(0x0008, 0x0018, "UI", "2.25.4719306.47.2");
  b.Text(0x0008, 0x0060, "CS", "IO");
  // A null model leaves the element out; it must not reach Text as a string.
  if (model != nullptr)
    b.Text(0x0008, 0x1090, "LO", model);
  b.Short(0x0028, 0x0002, 1);
  b.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  b.Short(0x0028, 0x0010, rows);
  b.Short(0x0028, 0x0011, columns);
  b.Short(0x0028, 0x0100, 16);
  b.Short(0x0028, 0x0101, 12);
  b.Short(0x0028, 0x0102, 11);
  b.Short(0x0028, 0x0103, 0);
  // Without pixels the header still states rows, columns and bit depths, so only the frame itself
  // is absent. The count is widened to size_t before multiplying, because two large 16-bit sides
  // would overflow an int.
  if (withPixels)
    b.Element(0x7FE0, 0x0010, "OW",
              velor::testing::DicomWords(std::vector<uint16_t>(size_t{rows} * columns, 0x123)));
  // The syntax is only named in the file's header; the data set is encoded the same way whatever
  // is passed. That is how a case can name an unknown syntax over otherwise ordinary bytes.
  return velor::testing::DicomPartTenFile(syntax, b.bytes);
}

// A file that is refused leaves one error line: the data source's text, then the step that
// refused it and the reason.
TEST(FillRawImageTest, RefusalTraceNamesTheStepAndTheReason)
{
  constexpr const char* kIntraoral = "1.2.840.10008.5.1.4.1.1.1.3";
  constexpr const char* kIntraoralForProcessing = "1.2.840.10008.5.1.4.1.1.1.3.1";
  // The 8 x 8 samples take 128 bytes at the end of the file. Dropping 10 leaves 118 while the
  // element's length still claims 128, so the element runs past the end.
  std::vector<uint8_t> cut = SizedImage(kExplicitLittle, kIntraoral, nullptr, 8, 8);
  cut.resize(cut.size() - 10);
  // The JPEG 2000 file of 1024 rows with Rows saying fewer and more.
  const std::vector<uint8_t> j2k = velor::testing::ReadFileVector(
      std::string(VELOR_SOURCE_DIR) + "/twain/imageprocessing/tests/corpus/fill_raw/JPEG2000.dcm");
  // The Rows element in explicit little endian: tag (0028,0010), the type US, the length 2 and the
  // value 0x0400, which is 1024. The value's low byte is at offset 8 and its high byte at offset
  // 9.
  const std::vector<uint8_t> rows = {0x28, 0x00, 0x10, 0x00, 'U', 'S', 0x02, 0x00, 0x00, 0x04};
  const size_t rowsAt = static_cast<size_t>(
      std::search(j2k.begin(), j2k.end(), rows.begin(), rows.end()) - j2k.begin());
  // A search without a match gives the end, so rowsAt would equal the size and the writes below
  // would land outside the copies. The assertion ends the test first.
  ASSERT_LT(rowsAt, j2k.size());
  // 0x03FF is 1023, one row fewer than the compressed image has.
  std::vector<uint8_t> fewerRows = j2k;
  fewerRows[rowsAt + 8] = 0xFF;
  fewerRows[rowsAt + 9] = 0x03;
  // Only the low byte changes: 0x0401 is 1025, one row more than the compressed image has.
  std::vector<uint8_t> moreRows = j2k;
  moreRows[rowsAt + 8] = 0x01;
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes; // empty: no file
    const char* error;
  };
  // The cases go from the read step through the frame step to the filter step, so each later one
  // must pass the steps before it. The 3 x 3 image, for instance, is read and yields its frame,
  // and is refused only when the filter is prepared.
  const Case cases[] = {
      {"no file",
       {},
       "FillRawImage the file cannot be read - step read: Io, the file cannot be opened"},
      {"a few bytes", std::vector<uint8_t>(10, 0),
       "FillRawImage the file cannot be read - step read: Truncated, the file is shorter than a "
       "DICOM header"},
      {"text", std::vector<uint8_t>(300, 'x'),
       "FillRawImage the file cannot be read - step read: Unsupported, neither the DICM prefix nor "
       "a data set's first group"},
      {"unknown transfer syntax", SizedImage("1.2.3.4.5", kIntraoral, nullptr, 8, 8),
       "FillRawImage the file cannot be read - step read: Unsupported, the transfer syntax is not "
       "one this reader knows"},
      {"pixel data cut short", cut,
       "FillRawImage the file cannot be read - step read: Truncated, an element runs past the end "
       "of the file"},
      {"JPEG 2000 image larger than its Rows", fewerRows,
       "FillRawImage the file cannot be read - step read: Malformed, the JPEG 2000 header cannot "
       "be read or claims more than it may"},
      {"JPEG 2000 image smaller than its Rows", moreRows,
       "FillRawImage the file cannot be read - step read: Malformed, the compressed image differs "
       "from the Image Pixel attributes"},
      {"no pixel data", SizedImage(kExplicitLittle, kIntraoral, nullptr, 8, 8, false),
       "FillRawImage no usable frame 0 - step frame: Malformed, the file holds no frame 0"},
      {"intraoral filter on 3 x 3",
       SizedImage(kExplicitLittle, kIntraoralForProcessing, "Vemra Zep 450", 3, 3),
       "FillRawImage processing of modality 13 failed - step filter ZEP_6 Prepare: Unsupported, "
       "the filter cannot be prepared for the input"},
  };
  velor::testing::TempSystemRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root.File(std::string(c.name) + ".dcm");
    // With no bytes nothing is written, and the path names a file that does not exist.
    if (!c.bytes.empty())
      velor::testing::WriteFileBytes(path, c.bytes);
    velor::testing::TraceCapture trace;
    VXImage image;
    float spacing = 0;
    EXPECT_FALSE(velor::twain::FillRawImage(path, image, spacing));
    const std::vector<std::string> errors = ErrorLines(trace);
    // Comparing the whole list catches a missing line and a second line as well as a changed text.
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
  }
}

} // namespace
namespace {

// Every file of the FillRawImage fuzz corpus, with its answer: an image, or the one error line
// that says which step refused the file and why.
TEST(FillRawImageTest, CorpusFilesGiveTheirAnswers)
{
  constexpr const char* kPlainYbrFull =
      "FillRawImage the file cannot be read - step read: Unsupported, plain samples are read as "
      "one sample a pixel or as RGB, not as YBR_FULL";
  struct Case
  {
    const char* file;
    // Also decides the expected return value: null stands for true and an empty error list.
    const char* error; // null: the image is made
  };
  const Case cases[] = {
      {"JPEG2000.dcm", nullptr},
      {"SC_rgb_small_odd.dcm", nullptr},
      // Plain YBR_FULL (a YBR_FULL JPEG decompressed by gdcmconv --raw in pixels, by dcmdjpeg
      // +cn +pl in planes) is refused by name.
      {"SC_ybr_full_small_odd.dcm", kPlainYbrFull},
      {"SC_ybr_full_small_odd_planar.dcm", kPlainYbrFull},
      {"dx-12bit.dcm", nullptr},
      {"io-monochrome1.dcm", nullptr},
      {"px-one-row-short.dcm", "FillRawImage the file cannot be read - step read: Truncated, the "
                               "Pixel Data holds no bytes for the frame"},
  };
  const std::string folder =
      std::string(VELOR_SOURCE_DIR) + "/twain/imageprocessing/tests/corpus/fill_raw/";
  // Counts the regular files directly in the folder; subfolders are not entered. A file added
  // without a case makes the counts differ, while a case whose file is gone also fails in the
  // loop, since it cannot be opened.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, std::size(cases)) << "a corpus file without its expected answer";
  // Nothing is written into this root here; the paths below lead to the corpus folder.
  velor::testing::TempSystemRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    velor::testing::TraceCapture trace;
    VXImage image;
    float spacing = 0;
    EXPECT_EQ(velor::twain::FillRawImage(folder + c.file, image, spacing), c.error == nullptr);
    const std::vector<std::string> errors = ErrorLines(trace);
    EXPECT_EQ(errors,
              c.error == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.error});
  }
}

} // namespace
