// BMP reader and writer on bitmaps built byte by byte.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

// The header fields and data of one bitmap. Nothing checks them against each other, so a test can
// describe a broken file as easily as a sound one. The defaults give an uncompressed 4 x 2 image
// with 8-bit indices.
struct BmpLayout
{
  int32_t width = 4;
  int32_t height = 2; // negative: top-down
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  // Zero stands for the full palette of the bit count: 2 entries at 1 bit, 16 at 4 bits, 256 at 8
  // bits.
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette; // 0x00RRGGBB
  std::vector<uint32_t> masks;   // bit fields
  // The test supplies the fill bytes that bring each uncompressed row to a multiple of four.
  std::vector<uint8_t> pixels;   // stored rows (or RLE codes) as in the file
  // Only the number written into the header; BuildBmp writes the same 40 bytes of fields whatever
  // it says.
  uint32_t headerSize = 40;
  uint16_t planes = 1;
};

// Writes the 14-byte file header, the 40-byte info header, the palette, the masks and then the
// pixels, with no padding or checks of its own.
std::vector<uint8_t> BuildBmp(const BmpLayout& s)
{
  // 54 is the 14 and 40 header bytes, and each palette entry or mask adds four: 256 entries put
  // the pixels at 54 + 1024 = 1078.
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(s.palette.size() + s.masks.size());
  Bytes b;
  b.Text("BM").U32(offset + static_cast<uint32_t>(s.pixels.size())).U16(0).U16(0).U32(offset);
  // The cast keeps the bits of a negative height, so -2 is stored as 0xFFFFFFFE and reads back as
  // -2.
  b.U32(s.headerSize).U32(static_cast<uint32_t>(s.width)).U32(static_cast<uint32_t>(s.height));
  b.U16(s.planes).U16(s.bitCount).U32(s.compression).U32(0).U32(2835).U32(2835);
  b.U32(s.colorsUsed).U32(0);
  // Little-endian order turns 0x00RRGGBB into blue, green, red, zero, the order of a BMP palette
  // entry.
  for (uint32_t entry : s.palette)
    b.U32(entry);
  for (uint32_t mask : s.masks)
    b.U32(mask);
  b.Raw(s.pixels);
  return b.data;
}

// Entry i is i * step, which is grey when the three bytes of the step are equal. Step 0x010101
// makes entry 200 equal to 0xC8C8C8; step 0x111111 stretches 16 entries over the full range, entry
// 15 being 0xFFFFFF.
std::vector<uint32_t> GreyRamp(uint32_t count, uint32_t step)
{
  std::vector<uint32_t> palette(count);
  for (uint32_t i = 0; i < count; ++i)
    palette[i] = i * step;
  return palette;
}

class BmpCodec : public ::testing::Test
{
protected:
  // Sends the layout through a real file, so the whole path from codec lookup to decoding is
  // tested. Each call overwrites the same file, so a test may load several layouts in turn.
  bool Load(const BmpLayout& layout, VXImage& image, int flags = 0)
  {
    WriteBytes(folder_ / "t.bmp", BuildBmp(layout));
    return image.Load(folder_ / "t.bmp", nullptr, nullptr, flags);
  }
  TempFolder folder_;
};

TEST_F(BmpCodec, OneBitPalettesGiveGreyOrColour)
{
  // Rows bottom-up: the file's first row is the image's bottom row.
  const std::vector<uint8_t> pixels = {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0};
  struct Case
  {
    const char* name;
    std::vector<uint32_t> palette;
    uint32_t channels;
    std::vector<uint32_t> top; // plane 0 of the top row
  };
  // The second stored row has the bits 0110, so the top row uses the indices 0, 1, 1, 0. Plane 0
  // is red, which is why the colour case expects 0x10 and 0xA0.
  const Case cases[] = {
      {"black, white", {0x000000, 0xFFFFFF}, 1, {0, 255, 255, 0}},
      // Both grey polarities give 255 for index 1.
      {"white, black", {0xFFFFFF, 0x000000}, 1, {0, 255, 255, 0}},
      {"colours", {0x102030, 0xA0B0C0}, 3, {0x10, 0xA0, 0xA0, 0x10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpLayout layout;
    layout.bitCount = 1;
    layout.palette = c.palette;
    layout.pixels = pixels;
    VXImage image;
    ASSERT_TRUE(Load(layout, image));
    ASSERT_EQ(image.GetChannels(), c.channels);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Sample(image, 0, x, 0), c.top[x]) << x;
  }
}

TEST_F(BmpCodec, IndexedBitmapsAreGreyOnlyForTheExactRamp)
{
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.palette = GreyRamp(256, 0x010101);
  // Three pixels and one fill byte make a row. The second row is the top one, so (0, 0) is 200 and
  // (2, 1) is 30.
  layout.pixels = {10, 20, 30, 0, 200, 100, 0, 0};
  VXImage grey;
  ASSERT_TRUE(Load(layout, grey));
  EXPECT_EQ(grey.GetChannels(), 1u);
  EXPECT_EQ(Sample(grey, 0, 0, 0), 200u);
  EXPECT_EQ(Sample(grey, 0, 2, 1), 30u);

  // One entry whose red is off by one is enough to make the image colour, although no pixel uses
  // index 255. Green of entry 200 is still 200.
  layout.palette[255] = 0x00FEFFFF;
  VXImage colour;
  ASSERT_TRUE(Load(layout, colour));
  EXPECT_EQ(colour.GetChannels(), 3u);
  EXPECT_EQ(Sample(colour, 1, 0, 0), 200u);

  // Colours used limits the palette read; the grey test covers only those entries.
  layout.palette = GreyRamp(4, 0x010101);
  // The four entries are the greys 0 to 3, so samples equal indices, and the top row 0, 1, 2 gives
  // 2 in column 2.
  layout.colorsUsed = 4;
  layout.pixels = {1, 2, 3, 0, 0, 1, 2, 0};
  VXImage small;
  ASSERT_TRUE(Load(layout, small));
  EXPECT_EQ(small.GetChannels(), 1u);
  EXPECT_EQ(Sample(small, 0, 2, 0), 2u);

  // 4-bit: two pixels per byte, grey ramp of 0x111111 steps.
  BmpLayout four;
  four.width = 3;
  four.bitCount = 4;
  four.palette = GreyRamp(16, 0x111111);
  // The high nibble is the left pixel. The top row FE D0 holds the indices 15, 14, 13, which the
  // palette turns into 0xFF, 0xEE, 0xDD; its last nibble and the two bytes after it are fill.
  four.pixels = {0x12, 0x30, 0, 0, 0xFE, 0xD0, 0, 0};
  VXImage nibbles;
  ASSERT_TRUE(Load(four, nibbles));
  EXPECT_EQ(nibbles.GetChannels(), 1u);
  EXPECT_TRUE(SamplesEqual(nibbles, [](uint32_t, int x, int y) {
    const uint32_t rows[2][3] = {{0xFF, 0xEE, 0xDD}, {0x11, 0x22, 0x33}};
    return rows[y][x];
  }));
}

TEST_F(BmpCodec, TopDownAndBottomUpGiveTheSameImage)
{
  BmpLayout up;
  up.width = 2;
  up.height = 2;
  up.bitCount = 24;
  // Bottom row first: (blue, green, red) triples, then two fill bytes.
  up.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // Only the sign of the height and the order of the stored rows differ; the bytes within a row
  // stay as they are.
  BmpLayout down = up;
  down.height = -2;
  down.pixels = {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
  VXImage a;
  VXImage b;
  ASSERT_TRUE(Load(up, a));
  ASSERT_TRUE(Load(down, b));
  EXPECT_EQ(a.GetChannels(), 3u);
  // The top-left triple is 7, 8, 9 and the bottom-right one 4, 5, 6. As blue comes first in the
  // file but is plane 2 in the image, these two checks catch swapped channels as well as swapped
  // rows.
  EXPECT_EQ(Sample(a, 0, 0, 0), 9u); // red of the top-left pixel
  EXPECT_EQ(Sample(a, 2, 1, 1), 4u); // blue of the bottom-right pixel
  EXPECT_TRUE(SamplesEqual(b, [&](uint32_t p, int x, int y) { return Sample(a, p, x, y); }));
}

TEST_F(BmpCodec, BitFieldsScaleEachMaskToEightBits)
{
  BmpLayout layout;
  layout.width = 3;
  layout.height = 1;
  layout.bitCount = 16;
  layout.compression = 3;
  layout.masks = {0xF800, 0x07E0, 0x001F};
  // 5-6-5 pixels: red 31, green 63, blue 1.
  layout.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x01, 0x00, 0, 0};
  VXImage image;
  ASSERT_TRUE(Load(layout, image));
  // A field is shifted up to eight bits, not stretched to 255: 31 << 3 is 248, 63 << 2 is 252 and
  // 1 << 3 is 8.
  EXPECT_EQ(Sample(image, 0, 0, 0), 248u);
  EXPECT_EQ(Sample(image, 1, 1, 0), 252u);
  EXPECT_EQ(Sample(image, 2, 2, 0), 8u);

  // Default 5-5-5 for compression 0, and 32-bit with its default masks.
  BmpLayout rgb555 = layout;
  rgb555.compression = 0;
  rgb555.masks.clear();
  // The words are 0x7C00, 0x03E0 and 0x001F, each with one 5-bit field full. Green reaches 248
  // here and not 252, which shows that the 5-6-5 masks are no longer in use.
  rgb555.pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
  VXImage a;
  ASSERT_TRUE(Load(rgb555, a));
  EXPECT_EQ(Sample(a, 0, 0, 0), 248u);
  EXPECT_EQ(Sample(a, 1, 1, 0), 248u);
  EXPECT_EQ(Sample(a, 2, 2, 0), 248u);

  BmpLayout rgb32;
  rgb32.width = 1;
  rgb32.height = 1;
  rgb32.bitCount = 32;
  // The bytes are blue, green, red and a fourth that belongs to no colour, so red is 0x33.
  rgb32.pixels = {0x11, 0x22, 0x33, 0x44};
  VXImage b;
  ASSERT_TRUE(Load(rgb32, b));
  EXPECT_EQ(Sample(b, 0, 0, 0), 0x33u);
  EXPECT_EQ(Sample(b, 1, 0, 0), 0x22u);
  EXPECT_EQ(Sample(b, 2, 0, 0), 0x11u);
}

TEST_F(BmpCodec, RunLengthCodesWithGreyPalettes)
{
  // RLE8, 4 x 3, bottom-up: a run, a literal of 3 (odd: one fill byte), end of line, a delta
  // of one column and one row, a run, end of bitmap.
  BmpLayout rle8;
  rle8.width = 4;
  rle8.height = 3;
  rle8.compression = 1;
  rle8.palette = GreyRamp(256, 0x010101);
  // The end of line moves to column 0 of file row 1, and the delta 0, 2, 1, 1 moves on to column 1
  // of the top row, where the run 2, 7 fills columns 1 and 2. No code sets the skipped pixels, so
  // the test checks none of them.
  rle8.pixels = {1, 9, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1};
  VXImage a;
  ASSERT_TRUE(Load(rle8, a));
  ASSERT_EQ(a.GetChannels(), 1u);
  // File row 0 (bottom): 9 4 5 6; file row 1 skipped; file row 2 (top): ? 7 7 (column 1..2).
  EXPECT_EQ(Sample(a, 0, 0, 2), 9u);
  EXPECT_EQ(Sample(a, 0, 3, 2), 6u);
  EXPECT_EQ(Sample(a, 0, 1, 0), 7u);
  EXPECT_EQ(Sample(a, 0, 2, 0), 7u);

  // RLE4 with a grey palette whose entries are not the indices: the palette value is taken
  // (an index stored as the sample would be about 17 times too dark).
  BmpLayout rle4;
  rle4.width = 5;
  rle4.height = 1;
  rle4.bitCount = 4;
  rle4.compression = 2;
  rle4.palette = GreyRamp(16, 0x111111);
  // A run of 2 alternating F and 1, a literal of 3 nibbles (2 bytes: even, no fill), end.
  rle4.pixels = {2, 0xF1, 0, 3, 0x23, 0x40, 0, 1};
  VXImage b;
  ASSERT_TRUE(Load(rle4, b));
  ASSERT_EQ(b.GetChannels(), 1u);
  EXPECT_TRUE(SamplesEqual(b, [](uint32_t, int x, int) {
    const uint32_t row[] = {0xFF, 0x11, 0x22, 0x33, 0x44};
    return row[x];
  }));

  // The uncompressed and RLE4 paths agree on a colour palette too.
  rle4.palette[2] = 0x00123456;
  VXImage c;
  ASSERT_TRUE(Load(rle4, c));
  ASSERT_EQ(c.GetChannels(), 3u);
  EXPECT_EQ(Sample(c, 0, 2, 0), 0x12u);
  EXPECT_EQ(Sample(c, 2, 2, 0), 0x56u);
}

TEST_F(BmpCodec, RunLengthCodesOutsideTheImageAreClipped)
{
  BmpLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.compression = 1;
  layout.palette = GreyRamp(256, 0x010101);
  // A run longer than the row, a literal past the row, a delta far below the image.
  layout.pixels = {200, 5, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 2, 255, 255, 9, 9, 0, 1};
  VXImage image;
  ASSERT_TRUE(Load(layout, image));
  EXPECT_EQ(Sample(image, 0, 1, 1), 5u);
  EXPECT_EQ(Sample(image, 0, 1, 0), 2u);

  // Codes that run out before the end of the bitmap are a short read.
  layout.pixels = {2, 5, 0};
  EXPECT_FALSE(Load(layout, image));
}

TEST_F(BmpCodec, MalformedHeadersAndDataFail)
{
  BmpLayout good;
  good.width = 2;
  good.height = 2;
  good.bitCount = 24;
  // Two pixels of three bytes plus two fill bytes make 8 bytes a row, so two rows take exactly 16
  // and dropping one byte is already a short file.
  good.pixels = std::vector<uint8_t>(16, 1);
  const std::vector<uint8_t> bytes = BuildBmp(good);
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Changes a copy of the good layout, so each case differs from a loadable file in one respect
  // and cases do not affect each other.
  auto with = [&](auto change) {
    BmpLayout s = good;
    change(s);
    return BuildBmp(s);
  };
  // The first three cases end before the pixel data: with no bytes at all, after the 14-byte file
  // header, and 26 bytes into the 40-byte info header.
  std::vector<Case> cases = {
      {"empty", {}},
      {"file header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14)},
      {"short info header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)},
      {"short pixels", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
      {"not BM", with([](BmpLayout&) {})},
      {"header size 108", with([](BmpLayout& s) { s.headerSize = 108; })},
      {"zero width", with([](BmpLayout& s) { s.width = 0; })},
      {"negative width", with([](BmpLayout& s) { s.width = -3; })},
      {"zero height", with([](BmpLayout& s) { s.height = 0; })},
      {"most negative height", with([](BmpLayout& s) { s.height = INT32_MIN; })},
      {"two planes", with([](BmpLayout& s) { s.planes = 2; })},
      {"bit count 7", with([](BmpLayout& s) { s.bitCount = 7; })},
      {"24 bits with RLE", with([](BmpLayout& s) { s.compression = 1; })},
      {"8 bits with RLE4", with([](BmpLayout& s) {
         s.bitCount = 8;
         s.compression = 2;
       })},
      {"lying size", with([](BmpLayout& s) {
         // At 24 bits this claims about 30 GB of pixels over 16 stored bytes.
         s.width = 100000;
         s.height = 100000;
       })},
      {"rows missing", with([](BmpLayout& s) { s.height = 50000; })},
  };
  // Index 4 is the "not BM" case, built without a change and given the signature "BA" here. A case
  // inserted before it would move the index.
  cases[4].bytes[1] = 'A';
  {
    std::vector<uint8_t> zeroOffset = bytes;
    // The data offset is the little-endian number in bytes 10 to 13. Its value 54 fits in the
    // lowest byte, so clearing two bytes makes it zero.
    zeroOffset[10] = zeroOffset[11] = 0;
    cases.push_back({"zero data offset", zeroOffset});
    std::vector<uint8_t> farOffset = bytes;
    // Setting the highest byte gives the offset 0x7F000036, far beyond the 70 bytes of the file.
    farOffset[13] = 0x7F;
    cases.push_back({"data offset past the end", farOffset});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder_ / "bad.bmp", c.bytes);
    VXImage image;
    // Flags 0 asks for the full image and 1 for a thumbnail; both ways of loading must refuse the
    // file.
    EXPECT_FALSE(image.Load(folder_ / "bad.bmp", 0));
    VXImage thumbnail;
    EXPECT_FALSE(thumbnail.Load(folder_ / "bad.bmp", 1));
  }
  VXImage image;
  EXPECT_FALSE(image.Load(folder_ / "missing.bmp", 0));
  EXPECT_FALSE(FindImageCodecById(4)->Load(nullptr, folder_ / "bad.bmp", nullptr, nullptr, 0));
}

TEST_F(BmpCodec, DescriptionIgnoresThePalette)
{
  BmpLayout layout;
  layout.width = 3;
  layout.height = -2;
  layout.palette = GreyRamp(256, 0x010101);
  layout.pixels = std::vector<uint8_t>(8, 0);
  WriteBytes(folder_ / "grey.bmp", BuildBmp(layout));
  VXBuffer2DInfo info;
  ASSERT_TRUE(info.Load(folder_ / "grey.bmp", 0));
  // An indexed file is described as three channels, while the load below, which looks at the
  // palette, finds the grey ramp and gives one. Callers must not expect the two counts to agree.
  EXPECT_EQ(info.GetChannels(), 3u);
  EXPECT_EQ(info.GetWidth(), 3);
  // The stored height is -2; the sign only tells the row order and is dropped from the
  // description.
  EXPECT_EQ(info.GetHeight(), 2);
  VXImage image;
  ASSERT_TRUE(image.Load(folder_ / "grey.bmp", 0));
  EXPECT_EQ(image.GetChannels(), 1u);
}

TEST_F(BmpCodec, ThumbnailsTakeEveryStepthSample)
{
  struct Case
  {
    int width, height, thumbWidth, thumbHeight, step;
  };
  // The size is divided by the step and rounded down: 1000 x 600 at step 8 gives 125 x 75, and 7
  // rows at step 2 give 3, taken from rows 0, 2 and 4.
  for (const Case& c :
       {Case{1000, 600, 125, 75, 8}, Case{100, 80, 100, 80, 1}, Case{250, 7, 125, 3, 2}}) {
    SCOPED_TRACE(c.width);
    VXImage source;
    FillPattern(source, c.width, c.height, 3, 8);
    ASSERT_TRUE(source.Save(folder_ / "big.bmp", 0));
    VXImage thumbnail;
    ASSERT_TRUE(thumbnail.Load(folder_ / "big.bmp", 1));
    EXPECT_EQ(thumbnail.GetWidth(), c.thumbWidth);
    EXPECT_EQ(thumbnail.GetHeight(), c.thumbHeight);
    // Thumbnail samples are picked, not averaged, so (x, y) must equal the source pattern at (x *
    // step, y * step).
    EXPECT_TRUE(SamplesEqual(thumbnail, [&](uint32_t p, int x, int y) {
      return Pattern(x * c.step, y * c.step, p, 8);
    }));
  }
  // Although a thumbnail can be loaded, it is made from the full image's rows; the file itself
  // holds none.
  EXPECT_FALSE(FindImageCodecById(4)->HasThumbnail(folder_ / "big.bmp"));
}

TEST_F(BmpCodec, WrittenHeadersAndRows)
{
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    int flags;
    uint32_t dataOffset;
    uint32_t (*expected)(uint32_t p, int x, int y);
  };
  // Grey files carry 256 palette entries, hence the offset 1078 against 54. The 12-bit case with
  // flags 0 expects a shift by 8, so 0xABC is stored as 0x0A; the one with flags 2 expects a shift
  // by 4, which gives 0xAB.
  const Case cases[] = {
      {1, 8, 0, 1078, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }},
      {3, 8, 0, 54, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }},
      {1, 12, 0, 1078, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 12) >> 8; }},
      {3, 12, 2, 54, [](uint32_t p, int x, int y) { return (Pattern(x, y, p, 12) >> 4) & 0xFF; }},
  };
  const int width = 5;
  const int height = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " flags " << c.flags);
    VXImage source;
    FillPattern(source, width, height, c.channels, c.bits);
    std::vector<int> rows;
    // The row list travels through the user pointer, since the lambda captures nothing. Each row
    // must be reported once, in ascending order.
    auto callback = [](VXBuffer2D*, int32_t row, void* user) {
      static_cast<std::vector<int>*>(user)->push_back(row);
      return true;
    };
    ASSERT_TRUE(source.Save(folder_ / "out.bmp", callback, &rows, c.flags));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
    const std::vector<uint8_t> file = ReadBytes(folder_ / "out.bmp");
    // The outer remainder turns a pad of 4 into 0. Five grey pixels need 3 fill bytes and five
    // colour pixels need 1, so the files take 1078 + 3 * 8 = 1102 and 54 + 3 * 16 = 102 bytes.
    const uint32_t pad = (4 - (c.channels * width) % 4) % 4;
    const uint32_t size = height * (c.channels * width + pad) + c.dataOffset;
    ASSERT_EQ(file.size(), size);
    Bytes header;
    header.Text("BM").U32(size).U32(0).U32(c.dataOffset).U32(40).U32(width).U32(height);
    header.U16(1).U16(8 * c.channels).U32(0).U32(0).U32(9200).U32(9200).U32(0).U32(0);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 54), header.data);
    if (c.channels == 1) {
      // Entry i starts at 54 + 4 * i with blue, has red two bytes on and ends in a zero byte.
      for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(file[54 + 4 * i], i);
        EXPECT_EQ(file[54 + 4 * i + 2], i);
        EXPECT_EQ(file[54 + 4 * i + 3], 0);
      }
    }
    VXImage loaded;
    ASSERT_TRUE(loaded.Load(folder_ / "out.bmp", 0));
    // A grey file comes back with one channel because the palette written is the exact ramp the
    // reader looks for.
    EXPECT_EQ(loaded.GetChannels(), c.channels);
    EXPECT_TRUE(SamplesEqual(loaded, c.expected));
  }
}

TEST_F(BmpCodec, RefusedSavesCreateNoFile)
{
  VXImage four;
  // Four channels, and 20 bits below, are refused before the file is created, so a failed save
  // leaves nothing behind.
  FillPattern(four, 3, 3, 4, 8);
  EXPECT_FALSE(four.Save(folder_ / "four.bmp", 0));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "four.bmp"));
  VXImage deep;
  FillPattern(deep, 3, 3, 1, 20);
  EXPECT_FALSE(deep.Save(folder_ / "deep.bmp", 0));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "deep.bmp"));

  VXImage grey;
  FillPattern(grey, 3, 3, 1, 8);
  // Accepts row 0 and refuses row 1, which must make the whole save fail.
  auto stop = [](VXBuffer2D*, int32_t row, void*) { return row < 1; };
  EXPECT_FALSE(grey.Save(folder_ / "stopped.bmp", stop, nullptr, 0));
  auto stopLoad = [](VXBuffer2D*, int32_t row, void*) { return row < 2; };
  // The aborted load needs a complete file, so the image is saved again under another name with no
  // callback.
  ASSERT_TRUE(grey.Save(folder_ / "grey.bmp", 0));
  VXImage loaded;
  EXPECT_FALSE(loaded.Load(folder_ / "grey.bmp", stopLoad, nullptr, 0));
}

} // namespace
