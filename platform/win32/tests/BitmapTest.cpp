// DIB sections: accepted headers, row geometry and reading rows back.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/Bitmap.h"

namespace {

// The published layout of the bitmap headers, as files and other programs read them.
TEST(BitmapTest, HeaderLayout)
{
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, width), 4u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, height), 8u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, planes), 12u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, bitCount), 14u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, compression), 16u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, sizeImage), 20u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, clrUsed), 32u);
  EXPECT_EQ(offsetof(win32::BitmapInfoHeader, clrImportant), 36u);
  // A four-byte field at offset 2 is possible only while the file header is packed; natural
  // alignment would move it to 4.
  EXPECT_EQ(offsetof(win32::BitmapFileHeader, size), 2u);
  EXPECT_EQ(offsetof(win32::BitmapFileHeader, offBits), 10u);
}

TEST(BitmapTest, RowBytesAndPalette)
{
  struct Case
  {
    int32_t width;
    uint16_t bits;
    uint32_t rowBytes;
  };
  // Rows are rounded up to whole groups of four bytes: 33 pixels of 1 bit need 5 bytes and take 8,
  // 5 pixels of 24 bits need 15 and take 16, and 4 pixels of 24 bits fit 12 exactly.
  for (const Case& c : {Case{1, 1, 4}, Case{33, 1, 8}, Case{3, 8, 4}, Case{5, 24, 16},
                        Case{4, 24, 12}, Case{3, 16, 8}, Case{1, 32, 4}, Case{0, 8, 0}}) {
    EXPECT_EQ(win32::DibRowBytes(c.width, c.bits), c.rowBytes) << c.width << " x " << c.bits;
  }
  // Indexed pixels need one entry for each value they can hold, while 24-bit pixels carry their
  // colour themselves.
  EXPECT_EQ(win32::DibPaletteEntries(8), 256u);
  EXPECT_EQ(win32::DibPaletteEntries(1), 2u);
  EXPECT_EQ(win32::DibPaletteEntries(24), 0u);
}

// A header block with a full colour table.
struct InfoBlock
{
  // 40 header bytes and 256 entries of four bytes, 1064 in all, so a full table can be written
  // back without running past the end.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(40 + 256 * 4, 0);
  win32::BitmapInfo* Info() { return reinterpret_cast<win32::BitmapInfo*>(bytes.data()); }
  win32::BitmapInfoHeader& Header() { return Info()->header; }
};

InfoBlock MakeInfo(int32_t width, int32_t height, uint16_t bits)
{
  InfoBlock block;
  win32::BitmapInfoHeader& h = block.Header();
  h.size = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = bits;
  h.compression = win32::kBitmapRgb;
  // Sets the first byte of each entry, counting down, so that entry 0 holds 255 and entry 255
  // holds 0 and a copied table can be recognised at both ends.
  for (int i = 0; i < 256; ++i) {
    block.bytes[40 + 4 * i] = static_cast<uint8_t>(255 - i);
  }
  return block;
}

TEST(BitmapTest, SectionsRefuseUnusableHeaders)
{
  // A non-null marker that is not dereferenced; it shows that a refusal writes null to the out
  // pointer.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(win32::CreateDibSection(nullptr, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
  struct Bad
  {
    const char* what;
    void (*spoil)(win32::BitmapInfoHeader&);
  };
  const Bad bad[] = {
      {"compressed", [](win32::BitmapInfoHeader& h) { h.compression = 1; }},
      {"width 0", [](win32::BitmapInfoHeader& h) { h.width = 0; }},
      {"height 0", [](win32::BitmapInfoHeader& h) { h.height = 0; }},
      {"two planes", [](win32::BitmapInfoHeader& h) { h.planes = 2; }},
      {"3 bits", [](win32::BitmapInfoHeader& h) { h.bitCount = 3; }},
      {"short header", [](win32::BitmapInfoHeader& h) { h.size = 12; }},
      {"too large", [](win32::BitmapInfoHeader& h) { h.width = h.height = 0x7fffffff; }},
  };
  for (const Bad& b : bad) {
    // A new valid header each round, so that a refusal comes from this case's change alone and not
    // from an earlier one.
    InfoBlock info = MakeInfo(4, 4, 8);
    b.spoil(info.Header());
    // The previous refusal left null here, which would let the check below pass without a write.
    bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(win32::CreateDibSection(info.Info(), &bits), nullptr) << b.what;
    EXPECT_EQ(bits, nullptr) << b.what;
  }
  EXPECT_FALSE(win32::DeleteBitmap(nullptr));
}

TEST(BitmapTest, RowsReadBackWithHeaderAndPalette)
{
  InfoBlock info = MakeInfo(3, 4, 8);
  void* bits = nullptr;
  win32::BitmapHandle section = win32::CreateDibSection(info.Info(), &bits);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* pixels = static_cast<uint8_t*>(bits);
  // Three 8-bit pixels are padded to 4 bytes a row, so four rows take 16 bytes. Numbering them
  // from 1 to 16, padding included, lets each byte tell its own place.
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(pixels[i], 0) << "fresh sections are zero";
    pixels[i] = static_cast<uint8_t>(i + 1);
  }

  InfoBlock asked = MakeInfo(3, 4, 8);
  // Clears the 256 entries of the request, so the 255 found in entry 0 later can only come from
  // the section.
  std::memset(asked.bytes.data() + 40, 0, 1024);
  std::vector<uint8_t> rows(16, 0xEE);
  // Rows 1 and 2 are bytes 4 to 11 of the section, with the values 5 to 12, and they land at the
  // start of the buffer.
  EXPECT_EQ(win32::GetDibRows(section, 1, 2, rows.data(), asked.Info()), 2);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(rows[i], 4 + i + 1);
  }
  EXPECT_EQ(rows[8], 0xEE) << "only the rows asked for";
  // The size covers all four rows of 4 bytes, although only two were asked for.
  EXPECT_EQ(asked.Header().sizeImage, 16u);
  EXPECT_EQ(asked.bytes[40], 255) << "the section's colour table";
  EXPECT_EQ(asked.bytes[40 + 4 * 255], 0);

  // Of four rows only row 3 is left from this start, so a request for five gives one; a start at
  // row 4 gives none.
  EXPECT_EQ(win32::GetDibRows(section, 3, 5, rows.data(), asked.Info()), 1) << "cut at the end";
  EXPECT_EQ(win32::GetDibRows(section, 4, 1, rows.data(), asked.Info()), 0);
  // The section holds 8-bit pixels and a request for 24 bits is refused, not converted.
  InfoBlock other = MakeInfo(3, 4, 24);
  EXPECT_EQ(win32::GetDibRows(section, 0, 4, rows.data(), other.Info()), 0) << "other format";
  EXPECT_TRUE(win32::DeleteBitmap(section));
}

} // namespace
