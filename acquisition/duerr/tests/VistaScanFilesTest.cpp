/*
 * Checks the file and process helpers one by one, without the scanner program. Small INI, raw and
 * bitmap files are written under a temporary root and read back, and the expected values follow
 * from the bytes written. For both image readers the tests compare the status code as well as the
 * failure itself, which also fixes the order of the checks: a file with several faults must be
 * refused for the first one tested.
 */
#include "acquisition/duerr/VistaScanFiles.h"

#include <gtest/gtest.h>

#include "foundations/imaging/VXImage.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

// Covers letter case, the proportion limit and the fallbacks. 2000 / 2500 is 0.8 and gives 3, 1000
// / 2500 is 0.4 and gives 2. The width 70000 keeps only its low 16 bits, 4464, and so looks square
// beside a height of 4464.
TEST(VistaScanFilesTest, ClassifiesByKindAndProportions)
{
  velor::testing::TempSystemRoot root;
  const struct
  {
    const char* dat;
    int modality;
  } cases[] = {
      {"[RawImageParamset]\nImgTypes=Intra\n", 1},
      {"[RawImageParamset]\nImgTypes=pano\n", 2},
      {"[RawImageParamset]\nImgTypes=CEPH\n", 3},
      {"[RawImageParamset]\nImgTypes=EXTRA\n[imageinfo]\nPixel_X=2000\nPixel_Y=2500\n", 3},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=1000\nPixel_Y=2500\n", 2},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=0\nPixel_Y=0\n", 2},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=70000\nPixel_Y=4464\n", 3},
      {"[RawImageParamset]\nImgTypes=Other\n", 0},
      {"[imageinfo]\nPixel_X=10\n", 2}, // Extra by default, 10 x 500
  };
  int n = 0;
  for (const auto& c : cases) {
    // Raises n before the next line uses it again, so both name the same file, a fresh one for
    // each row.
    const std::string base = root / ("img" + std::to_string(++n));
    root.Write("img" + std::to_string(n) + ".dat", c.dat);
    EXPECT_EQ(velor::acquisition::ClassifyScanImage(base), c.modality) << c.dat;
  }
}

TEST(VistaScanFilesTest, JobNumbersAndNumbers)
{
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob012.ini"), 12u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob1000.ini"), 1000u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("xVSJob3VSJob7.ini"), 7u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob.ini"), 0u);

  velor::testing::TempSystemRoot root;
  const std::string file = root.Write("a.dat", "[imageinfo]\nRes_X=-37850abc\nEmpty=\n");
  // Starts at a value that no read below yields, so a call that succeeds without storing its
  // number would be noticed.
  int64_t number = 5;
  EXPECT_TRUE(velor::acquisition::ReadIniNumber("imageinfo", "Res_X", file, "", number));
  EXPECT_EQ(number, -37850);
  EXPECT_FALSE(velor::acquisition::ReadIniNumber("imageinfo", "Empty", file, "", number));
  // Res_Y is missing, so the fallback text is what gets parsed.
  EXPECT_TRUE(velor::acquisition::ReadIniNumber("imageinfo", "Res_Y", file, "37516", number));
  EXPECT_EQ(number, 37516);
}

// Without a match the search ends in an invalid handle, not in an error.
TEST(VistaScanFilesTest, NoProcessOfAnUnknownName)
{
  EXPECT_FALSE(velor::acquisition::FindProcessByName("NoSuchProgram.exe").Valid());
}

} // namespace

namespace {

TEST(VistaScanFilesTest, RawImagesNeedAllTheirBytes)
{
  velor::testing::TempSystemRoot root;
  // Six little-endian samples with the low byte i * 10 and the high byte 1. The last is 50 + 256 =
  // 306, or 0x132, which would differ if the bytes were swapped.
  std::string bytes;
  for (int i = 0; i < 3 * 2; ++i)
    bytes += static_cast<char>(i * 10), bytes += static_cast<char>(1);
  const std::string file = root.Write("a.xyz", bytes);
  VXImage image;
  ASSERT_TRUE(velor::acquisition::ReadScanRaw(file, 3, 2, 12, image));
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetStride(), 6);
  EXPECT_EQ(image.GetPlaneAs<uint16_t>(0)[5], 0x132);
  EXPECT_FALSE(velor::acquisition::ReadScanRaw(file, 4, 2, 12, image)); // one row short
  // The same 12 bytes fill 4 x 3 samples of 8 bits exactly, as one byte per sample is enough here.
  EXPECT_TRUE(velor::acquisition::ReadScanRaw(file, 4, 3, 8, image));
  // This would need more than 8 GB. The comparison with the file's size refuses it before any
  // memory is requested.
  EXPECT_FALSE(velor::acquisition::ReadScanRaw(file, 65535, 65535, 16, image));
  EXPECT_FALSE(velor::acquisition::ReadScanRaw(root / "none.xyz", 1, 1, 8, image));
  EXPECT_FALSE(velor::acquisition::ReadScanRaw(file, 1, 1, 0, image));

  using velor::core::StatusCode;
  const struct
  {
    std::string path;
    uint16_t width, height, bits;
    StatusCode reason;
  } refused[] = {
      {file, 4, 2, 12, StatusCode::Truncated},      {file, 65535, 65535, 16, StatusCode::Truncated},
      {root / "none.xyz", 1, 1, 8, StatusCode::Io}, {file, 1, 1, 0, StatusCode::Unsupported},
      {file, 1, 1, 17, StatusCode::Unsupported},
  };
  // A missing file gives Io whatever its description says, because opening comes first. Bit depths
  // of 0 and 17 are refused before the size is looked at.
  for (const auto& r : refused) {
    velor::core::Status why;
    EXPECT_FALSE(velor::acquisition::ReadScanRaw(r.path, r.width, r.height, r.bits, image, why));
    EXPECT_EQ(why.Code(), r.reason) << r.width << "x" << r.height << " " << why.Text();
  }
}

// A bitmap written by Pillow (an outside writer) loads top row first.
TEST(VistaScanFilesTest, BitmapsLoadTopToBottom)
{
  velor::testing::TempSystemRoot root;
  const std::string file = root / "b.bmp";
  // The value of each pixel is row * 10 + column, so a flipped or shifted row shows at once.
  const auto made = velor::testing::RunProgram(
      {VELOR_PYTHON, "-c",
       "import sys\nfrom PIL import Image\ni = Image.new('L', (5, 3))\n"
       "i.putdata([r * 10 + c for r in range(3) for c in range(5)])\ni.save(sys.argv[1])\n",
       file});
  ASSERT_TRUE(made.Succeeded()) << made.output;
  VXImage image;
  ASSERT_TRUE(velor::acquisition::LoadScanBitmap(file, image));
  EXPECT_EQ(image.GetWidth(), 5);
  EXPECT_EQ(image.GetHeight(), 3);
  EXPECT_EQ(image.GetStride(), 8);
  EXPECT_EQ(image.GetPlanePtr(0)[0], 0);
  // Rows of 5 bytes are padded to 8, so row 2, column 4 lies at 8 * 2 + 4 and holds 24. Unturned
  // rows would give 4 there.
  EXPECT_EQ(image.GetPlanePtr(0)[8 * 2 + 4], 24);

  // Damaged files: cut, not a bitmap, compressed, absurd sizes.
  std::string bytes = velor::testing::ReadFileBytes(file);
  using velor::core::StatusCode;
  // Each row overwrites one header field at its file offset: 0 the signature, 18 the width, 22 the
  // height, 28 the bit count, 30 the compression. The numbers are little-endian; the last two
  // heights are -32768 and -32769.
  const struct
  {
    size_t at;
    std::string value;
    StatusCode reason;
  } damage[] = {{0, "XM", StatusCode::Unsupported},
                {30, std::string("\x01", 1), StatusCode::Unsupported},
                {18, std::string("\xff\xff\xff\x7f", 4), StatusCode::TooLarge},
                {28, std::string("\x20", 1), StatusCode::Unsupported},
                // A plate is at most 32768 pixels a side: the largest passes the size limit and
                // only then falls short of its rows; one more is refused for its size.
                {18, std::string("\x00\x80\x00\x00", 4), StatusCode::Truncated},
                {18, std::string("\x01\x80\x00\x00", 4), StatusCode::TooLarge},
                {22, std::string("\x00\x80\x00\x00", 4), StatusCode::Truncated},
                {22, std::string("\x01\x80\x00\x00", 4), StatusCode::TooLarge},
                {22, std::string("\x00\x80\xff\xff", 4), StatusCode::Truncated}, // top-down
                {22, std::string("\xff\x7f\xff\xff", 4), StatusCode::TooLarge}};
  for (const auto& d : damage) {
    // Every row starts from the intact bytes, so only one field is wrong at a time.
    std::string broken = bytes;
    broken.replace(d.at, d.value.size(), d.value);
    velor::core::Status why;
    EXPECT_FALSE(velor::acquisition::LoadScanBitmap(root.Write("x.bmp", broken), image, why))
        << d.at;
    EXPECT_EQ(why.Code(), d.reason) << d.at << " " << why.Text();
  }
  velor::core::Status why;
  // The header is intact here, but one of the 24 pixel bytes is gone, which is enough for a
  // refusal.
  EXPECT_FALSE(velor::acquisition::LoadScanBitmap(
      root.Write("x.bmp", bytes.substr(0, bytes.size() - 1)), image, why));
  EXPECT_EQ(why.Code(), StatusCode::Truncated) << why.Text();
}

} // namespace
