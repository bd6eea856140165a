#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// The 40-byte header of a device-independent bitmap, little-endian on disk and in memory.
struct BitmapInfoHeader
{
  uint32_t size;
  int32_t width;
  int32_t height; // positive: rows stored bottom-up
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "bitmap header must be 40 bytes");

// One colour-table entry.
struct RgbQuad
{
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
};
static_assert(sizeof(RgbQuad) == 4, "colour-table entry must be 4 bytes");

// Header followed by the colour table (as many entries as the block holds).
struct BitmapInfo
{
  BitmapInfoHeader header;
  RgbQuad colors[1];
};
static_assert(sizeof(BitmapInfo) == 44, "bitmap info must be the header and one entry");

// The 14-byte file header of a bitmap file ("BM"), packed.
#pragma pack(push, 1)
struct BitmapFileHeader
{
  uint16_t type;
  uint32_t size;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t offBits;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == 14, "bitmap file header must be 14 bytes");

constexpr uint32_t kBitmapRgb = 0; // uncompressed

// Bytes of one stored row: rows are padded to a multiple of 4 bytes.
uint32_t DibRowBytes(int32_t width, uint16_t bitCount);
// Colour-table entries: 2^bitCount up to 8 bits, none above.
uint32_t DibPaletteEntries(uint16_t bitCount);

// A DIB section: pixel memory in the layout its header describes.
struct DibSection;
using BitmapHandle = DibSection*;

// A section for the uncompressed header of info (its colour table is kept for bit counts up to
// 8); bits receives the zero-filled pixel memory. Null (and bits null) on an unusable header.
BitmapHandle CreateDibSection(const BitmapInfo* info, void** bits);
// Frees the section; false for a null handle.
bool DeleteBitmap(BitmapHandle bitmap);
// Copies rows firstRow .. firstRow + rows - 1 (in storage order) of the section into bits in the
// format info describes, which must match the section's width and bit count; fills info's
// header and colour table from the section. Returns the rows copied, 0 on failure.
int32_t GetDibRows(BitmapHandle bitmap, uint32_t firstRow, uint32_t rows, void* bits,
                   BitmapInfo* info);

} // namespace win32
