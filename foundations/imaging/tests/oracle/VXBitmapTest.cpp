// Device-independent bitmaps made from planar buffers, checked byte by byte and, as bitmap
// files, by Pillow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/imaging/VXBitmap.h"
#include "foundations/imaging/VXImage.h"
#include "platform/win32/Bitmap.h"
#include "platform/win32/MemoryHandle.h"
#include "testing/BufferSamples.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::imaging;

namespace {

// A packed DIB owned for the test.
struct PackedDib
{
  // Starts null because GetPackedDib fails when its out handle is already set. The destructor
  // frees the block, so a test that stops at a failed ASSERT still releases it.
  win32::MemoryHandle handle = nullptr;
  ~PackedDib() { win32::FreeMemory(handle); }
  const uint8_t* Bytes() const { return static_cast<const uint8_t*>(handle); }
  size_t Size() const { return win32::MemorySize(handle); }
  win32::BitmapInfoHeader Header() const
  {
    win32::BitmapInfoHeader header{};
    // The header is copied out, which avoids reading raw bytes through a pointer of another type.
    // The handle must already hold a packed DIB.
    std::memcpy(&header, Bytes(), sizeof(header));
    return header;
  }
};

// Walks the packed block of a one-plane image in storage order: header, grey palette, pixel rows.
TEST(VXBitmapTest, GreyLayout)
{
  VXImage image;
  ASSERT_TRUE(image.Allocate(3, 2, 1, 8, 0));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      // Row 0 gets 1, 2, 3 and row 1 gets 11, 12, 13, so a swapped row or column shows up in the
      // bytes.
      velor::testing::SetSample(image, 0, x, y, 10 * y + x + 1);
    }
  }
  VXBitmap bitmap;
  ASSERT_TRUE(bitmap.SetFromBuffer(image));
  EXPECT_EQ(bitmap.GetBitCount(), 8);
  // Three one-byte pixels are padded to the next multiple of four.
  EXPECT_EQ(bitmap.GetRowBytes(), 4);
  PackedDib dib;
  ASSERT_TRUE(bitmap.GetPackedDib(dib.handle));
  // The 40-byte header, 256 palette entries of four bytes, then two rows of four bytes.
  ASSERT_EQ(dib.Size(), 40u + 1024u + 8u);
  const win32::BitmapInfoHeader header = dib.Header();
  EXPECT_EQ(header.size, 40u);
  EXPECT_EQ(header.width, 3);
  // A positive height means the rows are stored bottom-up.
  EXPECT_EQ(header.height, 2);
  EXPECT_EQ(header.planes, 1);
  EXPECT_EQ(header.bitCount, 8);
  EXPECT_EQ(header.compression, 0u);
  EXPECT_EQ(header.sizeImage, 8u);
  for (int i = 0; i < 256; ++i) {
    // An entry is blue, green, red and a reserved zero byte; equal colour bytes make entry i the
    // grey level i.
    const uint8_t* entry = dib.Bytes() + 40 + 4 * i;
    ASSERT_EQ(entry[0], i);
    ASSERT_EQ(entry[1], i);
    ASSERT_EQ(entry[2], i);
    ASSERT_EQ(entry[3], 0);
  }
  const uint8_t* pixels = dib.Bytes() + 1064;
  const uint8_t expected[8] = {11, 12, 13, 0, 1, 2, 3, 0}; // image row 0 is the last row
  EXPECT_EQ(0, std::memcmp(pixels, expected, 8));

  EXPECT_FALSE(bitmap.GetPackedDib(dib.handle)) << "the out handle is already set";
}

// Covers the three-plane byte order, then how samples deeper or shallower than 8 bits are brought
// to one byte.
TEST(VXBitmapTest, ColourLayoutAndDepths)
{
  VXImage image;
  ASSERT_TRUE(image.Allocate(5, 1, 3, 8, 0));
  for (int32_t x = 0; x < 5; ++x) {
    velor::testing::SetSample(image, 0, x, 0, 100 + x); // red
    velor::testing::SetSample(image, 1, x, 0, 150 + x); // green
    velor::testing::SetSample(image, 2, x, 0, 200 + x); // blue
  }
  VXBitmap bitmap;
  ASSERT_TRUE(bitmap.SetFromBuffer(image));
  EXPECT_EQ(bitmap.GetBitCount(), 24);
  // Five pixels of three bytes take 15 bytes, padded to 16.
  EXPECT_EQ(bitmap.GetRowBytes(), 16);
  PackedDib dib;
  ASSERT_TRUE(bitmap.GetPackedDib(dib.handle));
  ASSERT_EQ(dib.Size(), 40u + 16u);
  const uint8_t* row = dib.Bytes() + 40;
  for (int32_t x = 0; x < 5; ++x) {
    // A DIB stores blue first, so plane 2 leads: pixel 0 reads 200, 150, 100.
    EXPECT_EQ(row[3 * x], 200 + x);
    EXPECT_EQ(row[3 * x + 1], 150 + x);
    EXPECT_EQ(row[3 * x + 2], 100 + x);
  }
  EXPECT_EQ(row[15], 0) << "row padding is zero";

  // 12-bit samples keep their top 8 bits; shallow samples are raised to 8 bits.
  VXImage deep;
  ASSERT_TRUE(deep.Allocate(2, 1, 1, 12, 0));
  // A shift right by four gives 4095 >> 4 = 255 and 16 >> 4 = 1.
  velor::testing::SetSample(deep, 0, 0, 0, 4095);
  velor::testing::SetSample(deep, 0, 1, 0, 16);
  VXBitmap deepBitmap;
  ASSERT_TRUE(deepBitmap.SetFromBuffer(deep));
  EXPECT_EQ(deepBitmap.GetBits()[0], 255);
  EXPECT_EQ(deepBitmap.GetBits()[1], 1);
  VXImage shallow;
  ASSERT_TRUE(shallow.Allocate(1, 1, 1, 4, 0));
  velor::testing::SetSample(shallow, 0, 0, 0, 0xF);
  VXBitmap shallowBitmap;
  ASSERT_TRUE(shallowBitmap.SetFromBuffer(shallow));
  // The four bits move up and zeros fill the low half, so full scale becomes 0xF0 and not 0xFF.
  EXPECT_EQ(shallowBitmap.GetBits()[0], 0xF0);
}

TEST(VXBitmapTest, SectionReuseAndRefusals)
{
  VXImage image;
  ASSERT_TRUE(image.Allocate(4, 3, 1, 8, 0));
  ASSERT_TRUE(image.Fill(9));
  VXBitmap bitmap;
  ASSERT_TRUE(bitmap.SetFromBuffer(image));
  uint8_t* bits = bitmap.GetBits();
  ASSERT_TRUE(bitmap.SetFromBuffer(image));
  EXPECT_EQ(bitmap.GetBits(), bits) << "same geometry keeps the section";
  VXImage wider;
  ASSERT_TRUE(wider.Allocate(5, 3, 1, 8, 0));
  ASSERT_TRUE(wider.Fill(9));
  // Width 5 no longer matches the existing section of width 4, so the bitmap has to take the new
  // geometry.
  ASSERT_TRUE(bitmap.SetFromBuffer(wider));
  EXPECT_EQ(bitmap.GetWidth(), 5);

  // One and three planes are accepted above; two and four have no layout here and must be refused.
  for (uint32_t channels : {2u, 4u}) {
    VXImage odd;
    ASSERT_TRUE(odd.Allocate(4, 3, channels, 8, 0));
    EXPECT_FALSE(bitmap.SetFromBuffer(odd)) << channels;
  }
  VXImage deep;
  ASSERT_TRUE(deep.Allocate(4, 3, 1, 24, 0));
  EXPECT_FALSE(bitmap.SetFromBuffer(deep)) << "32-bit containers";
  VXBuffer2D empty;
  EXPECT_FALSE(bitmap.SetFromBuffer(empty));

  VXBitmap none;
  // A failed call must leave the out handle null, so the caller has nothing to free.
  win32::MemoryHandle handle = nullptr;
  EXPECT_FALSE(none.GetPackedDib(handle));
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(none.GetWidth(), 0);
  EXPECT_EQ(none.GetRowBytes(), 0);
  EXPECT_FALSE(none.IsCreated());

  // Depths below 8 bits have a colour table too; the section and the packed DIB read it from
  // the header block, which must hold it.
  for (int32_t bitCount : {1, 4}) {
    VXBitmap shallow;
    ASSERT_TRUE(shallow.Create(5, 2, bitCount)) << bitCount;
    win32::MemoryHandle packed = nullptr;
    // The expected totals are 40 + 8 + 16 = 64 bytes at 1 bit and 40 + 64 + 16 = 120 bytes at 4
    // bits.
    ASSERT_TRUE(shallow.GetPackedDib(packed)) << bitCount;
    // Rows hold whole bytes per pixel, 5 raised to 8.
    EXPECT_EQ(win32::MemorySize(packed), 40u + 4u * (1u << bitCount) + 8u * 2u) << bitCount;
    win32::FreeMemory(packed);
  }

  EXPECT_FALSE(InitDibHeader(1, 1, 8, nullptr));
  const int32_t stride = 4;
  uint8_t row[4];
  EXPECT_FALSE(WriteDibRows8(empty, row, &stride));
  EXPECT_FALSE(WriteDibRows24(image, nullptr, &stride));
}

// The packed DIB behind a 14-byte file header is a bitmap file; Pillow reads it back.
TEST(VXBitmapTest, PillowReadsPackedDibs)
{
  velor::testing::TempSystemRoot folder;
  // The script prints mode and size first, then the pixel bytes in decimal. The parsing below
  // relies on that order. Pillow's bytes run from the top row down without row padding, with red,
  // green and blue interleaved.
  const auto script = folder.Write("read.py", R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
print(im.mode, im.size[0], im.size[1])
print(' '.join(str(v) for v in im.tobytes()))
)");
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    int32_t width;
    int32_t height;
  };
  // In each case the row's pixel bytes are not a multiple of four (7, 41, 5, 18 and 9), so reading
  // back also exercises the padding.
  for (const Case& c : {Case{1, 12, 7, 5}, Case{1, 16, 41, 3}, Case{1, 9, 5, 2}, Case{3, 8, 6, 4},
                        Case{3, 16, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " planes of " << c.bits << " bits");
    VXImage image;
    ASSERT_TRUE(image.Allocate(c.width, c.height, c.channels, c.bits, 0));
    // The seed depends only on the case, so a failure repeats with the same samples.
    std::mt19937 random(c.bits * 7 + c.channels);
    std::vector<uint32_t> samples;
    for (uint32_t p = 0; p < c.channels; ++p) {
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          // The mask keeps a sample within its depth, for example 0 to 4095 at 12 bits.
          const uint32_t v = random() & ((1u << c.bits) - 1);
          velor::testing::SetSample(image, p, x, y, v);
          // Samples are kept plane by plane and row by row, so sample (p, x, y) sits at p * width
          // * height + y * width + x.
          samples.push_back(v);
        }
      }
    }
    VXBitmap bitmap;
    ASSERT_TRUE(bitmap.SetFromBuffer(image));
    PackedDib dib;
    ASSERT_TRUE(bitmap.GetPackedDib(dib.handle));
    const win32::BitmapInfoHeader header = dib.Header();
    // Pixel data starts after both headers and the palette: 14 + 40 + 4 * 256 = 1078 for the grey
    // cases.
    const uint32_t offBits = 14 + header.size + 4 * win32::DibPaletteEntries(header.bitCount);
    // 0x4D42 is stored little-endian as the letters "BM", the signature of a bitmap file.
    const win32::BitmapFileHeader fileHeader{0x4D42, static_cast<uint32_t>(14 + dib.Size()), 0, 0,
                                             offBits};
    // The offsets above count 14 bytes for this header, so the struct has to be packed to exactly
    // that size.
    std::vector<uint8_t> file(sizeof(fileHeader));
    std::memcpy(file.data(), &fileHeader, sizeof(fileHeader));
    file.insert(file.end(), dib.Bytes(), dib.Bytes() + dib.Size());
    const auto path = folder.Path() / "image.bmp";
    velor::testing::WriteFileBytes(path, file.data(), file.size());

    const velor::testing::ProgramResult run = velor::testing::RunPython(script, {path.string()});
    const std::string& out = run.output;
    ASSERT_TRUE(run.Succeeded()) << out;
    std::istringstream lines(out);
    std::string mode;
    int32_t width = 0, height = 0;
    lines >> mode >> width >> height;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Depths of 12, 16, 9 and 8 bits give shifts of 4, 8, 1 and 0. A case below 8 bits would wrap
    // this unsigned subtraction.
    const uint32_t shift = c.bits - 8;
    if (c.channels == 1) {
      // Pillow opens an 8-bit bitmap as grey ("L") only when its palette is the grey ramp.
      EXPECT_EQ(mode, "L");
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          // If the output runs out, the read leaves -1 in place, which matches no sample.
          int32_t v = -1;
          lines >> v;
          ASSERT_EQ(v, static_cast<int32_t>(samples[y * c.width + x] >> shift)) << x << "," << y;
        }
      }
    } else {
      EXPECT_EQ(mode, "RGB");
      const size_t planeSize = static_cast<size_t>(c.width) * c.height;
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          // The plane loop is innermost because Pillow's output is interleaved while the stored
          // samples are planar.
          for (uint32_t p = 0; p < 3; ++p) {
            int32_t v = -1;
            lines >> v;
            ASSERT_EQ(v, static_cast<int32_t>(samples[p * planeSize + y * c.width + x] >> shift))
                << x << "," << y << " plane " << p;
          }
        }
      }
    }
    ASSERT_TRUE(lines) << out;
  }
}

} // namespace
