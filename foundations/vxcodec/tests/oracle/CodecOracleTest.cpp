// The codecs against outside tools: files made by Pillow, ImageMagick and tiffcp decode to the
// pixels Pillow reads; files we write pass tiffinfo, tiffdump and pngcheck and read back in
// Pillow as we wrote them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"
#include "foundations/vxcodec/tiff/VXImageEncoderTiff.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

// Cross-checks the codecs in both directions through files in a temporary folder. For reading, the
// Python script makes fixture files and pixel dumps; ReadDump parses a dump and MatchesDump
// compares it with the loaded image. For writing, an image filled from Pattern is saved,
// command-line tools judge the file, and PillowReads brings its pixels back to be compared with
// Pattern again.
const std::string kScript = std::string(VELOR_TEST_DIR) + "/oracle/codec_oracle.py";

// Pixels in the dump format of the oracle script.
struct Dump
{
  int width = 0;
  int height = 0;
  uint32_t planes = 0;
  // At treats 1 as single bytes and any other value as two-byte samples.
  int sampleBytes = 0;
  // Plane after plane, each row by row without padding.
  std::vector<uint8_t> data;

  // Coordinates are not checked, so compare the sizes first. In a 4x3 dump, plane 1, x 2, y 1
  // gives (1 * 3 + 1) * 4 + 2 = 18, which is bytes 36 and 37 when samples take two bytes.
  uint32_t At(uint32_t p, int x, int y) const
  {
    const size_t index = (static_cast<size_t>(p) * height + y) * width + x;
    if (sampleBytes == 1)
      return data[index];
    return data[2 * index] | (data[2 * index + 1] << 8);
  }
};

bool ReadDump(const std::string& path, Dump& dump)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic >> dump.width >> dump.height >> dump.planes >> dump.sampleBytes;
  // Drops the one separator byte after the text header; otherwise it would be read as the first
  // sample byte and shift all the others.
  in.get();
  if (magic != "VXDUMP")
    return false;
  dump.data.resize(static_cast<size_t>(dump.width) * dump.height * dump.planes * dump.sampleBytes);
  in.read(reinterpret_cast<char*>(dump.data.data()),
          static_cast<std::streamsize>(dump.data.size()));
  // A read that comes up short sets the stream's fail bit, so a truncated dump returns false.
  return static_cast<bool>(in);
}

::testing::AssertionResult MatchesDump(const VXBuffer2D& image, const Dump& dump)
{
  // Must come before the sample comparison, because At indexes by the dump's own sizes.
  if (image.GetWidth() != dump.width || image.GetHeight() != dump.height ||
      image.GetChannels() != dump.planes)
    return ::testing::AssertionFailure()
           << "got " << image.GetWidth() << "x" << image.GetHeight() << "x" << image.GetChannels()
           << ", Pillow " << dump.width << "x" << dump.height << "x" << dump.planes;
  // Compares the storage width, not the significant bits: two-byte samples need a 16-bit
  // container.
  if (static_cast<int>(image.GetContainerBits()) != 8 * dump.sampleBytes)
    return ::testing::AssertionFailure() << "container " << image.GetContainerBits();
  return SamplesEqual(image, [&](uint32_t p, int x, int y) { return dump.At(p, x, y); });
}

// Each call overwrites the same pillow.dump in the folder. A failure is recorded without stopping
// the caller, which may then get an empty Dump, so callers assert the plane count before they use
// At.
Dump PillowReads(const TempFolder& folder, const std::string& path)
{
  Dump dump;
  const std::string out = folder / "pillow.dump";
  const velor::testing::ProgramResult r = velor::testing::RunPython(kScript, {"dump", path, out});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(ReadDump(out, dump));
  return dump;
}

TEST(CodecOracle, OutsideFilesDecodeToThePixelsPillowReads)
{
  TempFolder folder;
  const velor::testing::ProgramResult made =
      velor::testing::RunPython(kScript, {"fixtures", folder.Path().string()});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  std::ifstream manifest(folder / "manifest.txt");
  std::string name;
  std::string expected;
  int checked = 0;
  // Each entry is a file name followed by either FAIL or the name of the dump it must match.
  while (manifest >> name >> expected) {
    SCOPED_TRACE(name);
    ++checked;
    const std::string path = folder / name;
    // Flag 4 loads with detection by content; both ways must give the same outcome.
    for (int flags : {0, 4}) {
      VXImage image;
      const bool loaded = image.Load(path, nullptr, nullptr, flags);
      if (expected == "FAIL") {
        EXPECT_FALSE(loaded);
        // A refused load must also leave the image without planes.
        EXPECT_EQ(image.GetPlanePtr(0), nullptr);
        continue;
      }
      ASSERT_TRUE(loaded) << "flags " << flags;
      Dump dump;
      ASSERT_TRUE(ReadDump(folder / expected, dump));
      EXPECT_TRUE(MatchesDump(image, dump)) << "flags " << flags;
      EXPECT_TRUE(image.IsUnsigned());
    }
  }
  // Without a minimum, an empty manifest would pass with nothing compared. Files are counted once
  // each, although they are loaded twice.
  EXPECT_GE(checked, 30);

  // A 16-bit PNG is described although it does not load.
  VXBuffer2DInfo info;
  ASSERT_TRUE(info.Load(folder / "grey16.png", 0));
  EXPECT_EQ(info.GetBits(), 16u);
  EXPECT_EQ(info.GetChannels(), 1u);
  // Grey with alpha loads as four planes but is described as one channel.
  ASSERT_TRUE(info.Load(folder / "grey-alpha.png", 0));
  EXPECT_EQ(info.GetChannels(), 1u);
}

TEST(CodecOracle, InterlacedPngReportsRowsOfEveryPass)
{
  TempFolder folder;
  ASSERT_EQ(velor::testing::RunPython(kScript, {"fixtures", folder.Path().string()}).exitCode, 0);
  std::vector<int> rows;
  // The lambda captures nothing; the vector reaches it through the user pointer.
  auto callback = [](VXBuffer2D* buffer, int32_t row, void* user) {
    EXPECT_EQ(buffer->GetHeight(), 11);
    static_cast<std::vector<int>*>(user)->push_back(row);
    return true;
  };
  VXImage image;
  ASSERT_TRUE(image.Load(folder / "adam7.png", callback, &rows, 0));
  // Seven passes over 11 rows: (y + pass x 11) / 7.
  ASSERT_EQ(rows.size(), 77u);
  EXPECT_EQ(rows.front(), 0);
  // The last row of the last pass gives 76 / 7 = 10, so the reported rows cross the image height
  // once over all passes together.
  EXPECT_EQ(rows.back(), (10 + 6 * 11) / 7);
  // Index 11 is row 0 of the second pass, and 11 / 7 is 1 in integer division.
  EXPECT_EQ(rows[11], 11 / 7);
}

struct TiffTag
{
  int type;
  int count;
  // The text between the angle brackets as printed, such as "8 8 8" for three channels.
  std::string value;
};

// Tags of the first directory as tiffdump lists them.
std::map<int, TiffTag> DumpTags(const std::string& path)
{
  const velor::testing::ProgramResult r = velor::testing::RunProgram({"tiffdump", path});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::map<int, TiffTag> tags;
  // A line such as "ImageWidth (256) SHORT (3) 1<19>" yields tag 256, type 3, count 1 and value
  // 19. The last group is greedy, so a '>' inside the value is kept. Lines of another shape are
  // skipped.
  const std::regex line(R"(\S+ \((\d+)\) \S+ \((\d+)\) (\d+)<(.*)>)");
  std::istringstream lines(r.output);
  std::string text;
  while (std::getline(lines, text)) {
    std::smatch m;
    if (std::regex_search(text, m, line))
      tags[std::stoi(m[1])] = {std::stoi(m[2]), std::stoi(m[3]), m[4]};
  }
  return tags;
}

TEST(CodecOracle, WrittenTiffFilesCarryExactlyTheirTags)
{
  TempFolder folder;
  const int saved = GetTiffCompression();
  struct Case
  {
    const char* name;
    uint32_t channels;
    uint32_t bits;
    int compression; // -1: the codec's file save
    int flags;
    const char* comment;
    // Bits per sample in the file, which the flags can make differ from bits: grey16-as-8 starts
    // with 16 and stores 8.
    int storedBits;
    // Expected value of tag 259, where TIFF uses 1 for uncompressed and 5 for LZW.
    int tiffCompression;
    // Whether tag 317 must be present; in this table that holds just for file saves that store 8
    // bits.
    bool predictor;
  };
  const Case cases[] = {
      {"grey8", 1, 8, -1, 0, "", 8, 5, true},
      {"rgb8", 3, 8, -1, 0, "", 8, 5, true},
      {"grey16", 1, 16, -1, 0, "", 16, 5, false},
      {"grey12-scaled", 1, 12, -1, 2, "", 16, 5, false},
      {"grey16-as-8", 1, 16, -1, 8, "", 8, 5, true},
      {"grey8-none", 1, 8, 0, 0, "comment text", 8, 1, false},
      {"rgb16-lzw", 3, 16, 1, 0, "x", 16, 5, false},
      {"grey8-lzw", 1, 8, 1, 0, "", 8, 5, false},
  };
  // Width and height differ, so swapping them would show in the tags.
  const int width = 19;
  const int height = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VXImage source;
    FillPattern(source, width, height, c.channels, c.bits);
    const std::string path = folder / (std::string(c.name) + ".tif");
    if (c.compression < 0) {
      ASSERT_TRUE(source.Save(path, c.flags));
    } else {
      SetTiffCompression(&c.compression);
      VXImageEncoderTiff encoder(&source, nullptr);
      encoder.SetComment(c.comment);
      ASSERT_TRUE(encoder.EncodeFile(path));
    }

    const velor::testing::ProgramResult info = velor::testing::RunProgram({"tiffinfo", path});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // A warning or error in the text fails the test even when the exit code is 0.
    EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("Error"), std::string::npos) << info.output;

    const std::map<int, TiffTag> tags = DumpTags(path);
    // The map iterates in ascending order, so this list is sorted. The expected list must be too,
    // and 317 can simply be appended because it is above 306.
    std::vector<int> numbers;
    for (const auto& [tag, value] : tags)
      numbers.push_back(tag);
    std::vector<int> expected = {256, 257, 258, 259, 262, 270, 273, 274, 277, 278, 279, 284, 306};
    if (c.predictor)
      expected.push_back(317);
    EXPECT_EQ(numbers, expected);
    // A missing tag yields "?", so it is reported as a mismatch and the remaining checks still
    // run, where at() alone would throw.
    auto value = [&](int tag) { return tags.count(tag) ? tags.at(tag).value : std::string("?"); };
    EXPECT_EQ(value(256), std::to_string(width));
    EXPECT_EQ(value(257), std::to_string(height));
    // Rows per strip equal to the height puts the whole image in one strip.
    EXPECT_EQ(value(278), std::to_string(height));
    EXPECT_EQ(tags.count(273) ? tags.at(273).count : 0, 1) << "one strip";
    EXPECT_EQ(value(258), c.channels == 1
                              ? std::to_string(c.storedBits)
                              : std::to_string(c.storedBits) + " " + std::to_string(c.storedBits) +
                                    " " + std::to_string(c.storedBits));
    EXPECT_EQ(value(259), std::to_string(c.tiffCompression));
    EXPECT_EQ(value(262), c.channels == 1 ? "1" : "2");
    EXPECT_EQ(value(274), "1");
    EXPECT_EQ(value(277), std::to_string(c.channels));
    EXPECT_EQ(value(284), "1");
    if (c.predictor) {
      EXPECT_EQ(value(317), "2");
    }
    EXPECT_TRUE(std::regex_match(value(306), std::regex(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d\\0)")))
        << value(306);
    // tiffdump prints the terminating zero as a backslash and a 0, so an empty comment still has a
    // tag, with just those two characters.
    EXPECT_EQ(value(270), std::string(c.comment) + "\\0");

    // Flag 8 keeps the high byte, so 0xABCD is expected as 0xAB. Flag 2 moves the value to the top
    // of 16 bits, so a 12-bit 0xABC is expected as 0xABC0.
    const uint32_t shift = c.flags == 8 ? 8 : 0;
    const uint32_t up = c.flags == 2 ? 16 - c.bits : 0;
    // Pillow keeps only 8 bits of 16-bit RGB, so those files are checked by the tags alone.
    if (c.channels == 3 && c.storedBits == 16)
      continue;
    const Dump pillow = PillowReads(folder, path);
    ASSERT_EQ(pillow.planes, c.channels);
    for (uint32_t p = 0; p < c.channels; ++p)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(pillow.At(p, x, y), (Pattern(x, y, p, c.bits) >> shift) << up)
              << p << " " << x << " " << y;
  }
  SetTiffCompression(&saved);
}

TEST(CodecOracle, WrittenPngAndBmpFilesReadBackInOutsideTools)
{
  TempFolder folder;
  struct Case
  {
    const char* name;
    uint32_t channels;
    uint32_t bits;
  };
  const Case cases[] = {{"grey.png", 1, 8},    {"rgb.png", 3, 8},  {"rgba.png", 4, 8},
                        {"grey12.png", 1, 12}, {"grey.bmp", 1, 8}, {"rgb.bmp", 3, 8},
                        {"rgb16.bmp", 3, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VXImage source;
    // The loops below repeat 21 and 6, so change them together. Rows of 21 or 63 bytes are not
    // multiples of four, which makes the 8-bit BMP files need row padding.
    FillPattern(source, 21, 6, c.channels, c.bits);
    const std::string path = folder / c.name;
    ASSERT_TRUE(source.Save(path, 0));
    if (std::string(c.name).find(".png") != std::string::npos) {
      const velor::testing::ProgramResult check = velor::testing::RunProgram({"pngcheck", path});
      EXPECT_EQ(check.exitCode, 0) << check.output;
      EXPECT_NE(check.output.find("OK"), std::string::npos) << check.output;
    }
    const Dump pillow = PillowReads(folder, path);
    // Taken from the container, not from the significant bits: in a 16-bit container the shift is
    // 8, so a 12-bit 0xABC is expected as 0x0A, not 0xAB.
    const uint32_t shift = source.GetContainerBits() - 8;
    EXPECT_EQ(pillow.sampleBytes, 1);
    ASSERT_EQ(pillow.planes, c.channels);
    for (uint32_t p = 0; p < c.channels; ++p)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 21; ++x)
          ASSERT_EQ(pillow.At(p, x, y), Pattern(x, y, p, c.bits) >> shift)
              << p << " " << x << " " << y;
  }
}

} // namespace
