// PNG codec: round trips, the sample shift of the writer, progress and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

// Every case overwrites the same out.png, so the save has to succeed before either load says
// anything about it. The file is then read twice, once for its description alone and once as a
// full image, and the samples are compared with what the case predicts.
TEST(PngCodec, SavesAndLoadsEightBitImages)
{
  TempFolder folder;
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    int flags;
    // SamplesEqual is handed this function, which takes the plane before the coordinates, while
    // Pattern takes it after them. The lambdas capture nothing, which is what lets them convert to
    // a plain function pointer.
    uint32_t (*expected)(uint32_t p, int x, int y);
  };
  // Worked values: a 12-bit sample 0xABC is expected back as 0x0A with flags 0 and as 0xAB with
  // flag 2, a 16-bit 0x1234 as 0x12, and a 4-bit 0xB as 0xB0 with flag 2 or 0x0B without.
  const Case cases[] = {
      {1, 8, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }},
      {3, 8, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }},
      {4, 8, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }},
      // 12-bit samples: the top byte of the 16-bit container, or of the 12 significant bits.
      {1, 12, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 12) / 256; }},
      {1, 12, 2, [](uint32_t p, int x, int y) { return (Pattern(x, y, p, 12) / 16) & 0xFF; }},
      {3, 16, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 16) >> 8; }},
      // Fewer than 8 bits are scaled up with flag 2 and stored as they are without it.
      {1, 4, 2, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 4) << 4; }},
      {1, 4, 0, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " flags " << c.flags);
    VXImage source;
    FillPattern(source, 17, 9, c.channels, c.bits);
    ASSERT_TRUE(source.Save(folder / "out.png", c.flags));
    VXBuffer2DInfo info;
    ASSERT_TRUE(info.Load(folder / "out.png", 0));
    EXPECT_EQ(info.GetChannels(), c.channels);
    // The loaded depth is 8 whatever the source had, so the 4, 12 and 16-bit cases do not get
    // their own depth back.
    EXPECT_EQ(info.GetBits(), 8u);
    VXImage loaded;
    ASSERT_TRUE(loaded.Load(folder / "out.png", 0));
    EXPECT_EQ(loaded.GetChannels(), c.channels);
    EXPECT_EQ(loaded.GetBits(), 8u);
    EXPECT_TRUE(SamplesEqual(loaded, c.expected));
  }
}

TEST(PngCodec, ProgressReportsRowsAndCanAbort)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 5, 4, 1, 8);
  struct Log
  {
    std::vector<int> rows;
    std::vector<VXBuffer2D*> buffers;
    // The number of the call that answers false. 100 is more than the four rows of the test image,
    // so a log left at the default never stops the codec.
    int stopAfter = 100;
  };
  // The callback captures nothing and reaches its log through the user pointer, so one callback
  // serves all four logs.
  auto callback = [](VXBuffer2D* buffer, int32_t rows, void* user) {
    auto* log = static_cast<Log*>(user);
    log->rows.push_back(rows);
    log->buffers.push_back(buffer);
    // The row is recorded before the comparison, so the refusing call is counted too: with
    // stopAfter 2 the first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops,
    // leaving two rows in the log.
    return static_cast<int>(log->rows.size()) < log->stopAfter;
  };
  Log saving;
  ASSERT_TRUE(source.Save(folder / "p.png", callback, &saving, 0));
  EXPECT_EQ(saving.rows, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(saving.buffers.front(), &source);

  Log loading;
  VXImage image;
  ASSERT_TRUE(image.Load(folder / "p.png", callback, &loading, 0));
  EXPECT_EQ(loading.rows, (std::vector<int>{0, 1, 2, 3}));
  // Loading reports on a description of the file, not on the target.
  EXPECT_NE(loading.buffers.front(), &image);

  Log stopping;
  stopping.stopAfter = 2;
  VXImage stopped;
  EXPECT_FALSE(stopped.Load(folder / "p.png", callback, &stopping, 0));
  EXPECT_EQ(stopping.rows.size(), 2u);
  // A load stopped halfway must not leave the rows decoded so far in the target.
  EXPECT_EQ(stopped.GetPlanePtr(0), nullptr);

  Log stoppingSave;
  stoppingSave.stopAfter = 1;
  EXPECT_FALSE(source.Save(folder / "stopped.png", callback, &stoppingSave, 0));
  EXPECT_EQ(stoppingSave.rows.size(), 1u);
}

// A PNG from its header fields and raw (filtered) image bytes, with valid checksums.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                             const std::vector<uint8_t>& raw)
{
  // PNG stores integers with the high byte first: 900000 is 0x000DBBA0 and goes out as 00 0D BB
  // A0.
  auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(static_cast<uint8_t>(v >> s));
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The length field counts the data alone, while the checksum covers the four type letters and
  // the data, hence the joined body. The type must have at least four characters.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<uint8_t> header;
  be32(header, width);
  be32(header, height);
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  chunk("IHDR", header);
  // compress reads packedSize as the room available and overwrites it with the bytes used, so the
  // buffer starts at the worst case and is trimmed afterwards.
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())) + 16);
  uLongf packedSize = static_cast<uLongf>(packed.size());
  // This is EXPECT because the ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

TEST(PngCodec, HeadersThatLieAboutTheSizeFail)
{
  TempFolder folder;
  // A valid 3 x 2 grey image first, so that only the header differs in the cases.
  const std::vector<uint8_t> raw = {0, 10, 20, 30, 0, 40, 50, 60};
  // Each row is a filter byte 0 followed by three samples, so two rows take 2 * (1 + 3) = 8 bytes
  // and the 60 checked below is column 2 of row 1.
  WriteBytes(folder / "ok.png", MakePng(3, 2, 8, 0, raw));
  VXImage ok;
  ASSERT_TRUE(ok.Load(folder / "ok.png", 0));
  EXPECT_EQ(Sample(ok, 0, 2, 1), 60u);

  struct Case
  {
    const char* name;
    uint32_t width, height;
  };
  for (const Case& c :
       {Case{"zero width", 0, 2}, Case{"zero height", 3, 0},
        Case{"height far beyond the data", 3, 900000}, Case{"width far beyond the data", 900000, 2},
        Case{"over the library limit", 3, 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.name);
    // MakePng computes the checksum over the false header, so a checksum mismatch cannot be what
    // rejects it. The data stays at 8 bytes, where 900000 rows of width 3 would need 3600000.
    WriteBytes(folder / "lying.png", MakePng(c.width, c.height, 8, 0, raw));
    VXImage image;
    EXPECT_FALSE(image.Load(folder / "lying.png", 0));
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  }
}

TEST(PngCodec, FailuresAreCleanFalse)
{
  TempFolder folder;
  VXImage two;
  FillPattern(two, 4, 4, 2, 8);
  // The file is opened before the channel count is looked at, but nothing is written to it.
  EXPECT_FALSE(two.Save(folder / "two.png", 0));
  EXPECT_EQ(std::filesystem::file_size(folder / "two.png"), 0u);

  VXImage source;
  FillPattern(source, 30, 20, 3, 8);
  ASSERT_TRUE(source.Save(folder / "good.png", 0));
  const std::vector<uint8_t> good = ReadBytes(folder / "good.png");
  std::vector<uint8_t> badCrc = good;
  // The header chunk's CRC starts at byte 29: 8 of signature, 4 of length, 4 of type and 13 of
  // header data.
  badCrc[29] ^= 0xFF; // inside the header chunk's CRC
  std::vector<uint8_t> hugeWidth = good;
  hugeWidth[16] = 0x7F; // width 0x7F0000xx: over libpng's limit
  // The cut at 20 bytes falls just after the width. The closing IEND chunk takes 12 bytes, so
  // dropping 30 also removes the end of what precedes it.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"truncated in the data", std::vector<uint8_t>(good.begin(), good.end() - 30)},
      {"bad header checksum", badCrc},
      {"huge width", hugeWidth},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    WriteBytes(folder / "bad.png", bytes);
    VXImage image;
    EXPECT_FALSE(image.Load(folder / "bad.png", 0));
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  }
  VXBuffer2DInfo info;
  WriteBytes(folder / "bad.png", {});
  EXPECT_FALSE(info.Load(folder / "bad.png", 0));
  // After a failed load the description must read as one channel and zero width.
  EXPECT_EQ(info.GetChannels(), 1u);
  EXPECT_EQ(info.GetWidth(), 0);
  VXImage image;
  EXPECT_FALSE(image.Load(folder / "missing.png", 0));
  EXPECT_FALSE(image.Load(folder / "good.png", 1)); // no thumbnails
  // The codec is called directly here with a null image. good.png exists and is valid, so only the
  // missing target can make the load fail.
  EXPECT_FALSE(FindImageCodecById(3)->Load(nullptr, folder / "good.png", nullptr, nullptr, 0));
  EXPECT_FALSE(FindImageCodecById(3)->Save(nullptr, folder / "x.png", nullptr, nullptr, 0));
  EXPECT_FALSE(source.Save(folder.Path().string() + "/no/such/folder/x.png", 0));
}

} // namespace
