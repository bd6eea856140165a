/*
 * Keeps device-independent bitmaps in heap memory: a section is made from a caller's header, its
 * rows are copied out together with header and colours, and it is freed. Creation checks the
 * header and fixes row size, row count and colour table once, and the row copy relies on those
 * stored values. The caller owns the handle, and the pixel pointer it receives lasts until the
 * section is deleted.
 */
#include "platform/win32/Bitmap.h"

#include <cstring>
#include <new>
#include <vector>

namespace win32 {

struct DibSection
{
  BitmapInfoHeader header;
  std::vector<RgbQuad> colors;
  std::vector<uint8_t> pixels;
  uint32_t rowBytes;
  uint32_t rows;
};

uint32_t DibRowBytes(int32_t width, uint16_t bitCount)
{
  // A negative width counts as 0. Width 10 at 24 bits is 240 bits, rounded up to 8 words, so 32
  // bytes.
  const uint64_t bits = static_cast<uint64_t>(width < 0 ? 0 : width) * bitCount;
  return static_cast<uint32_t>(((bits + 31) / 32) * 4);
}

uint32_t DibPaletteEntries(uint16_t bitCount)
{
  return bitCount <= 8 ? (1u << bitCount) : 0u;
}

BitmapHandle CreateDibSection(const BitmapInfo* info, void** bits)
{
  if (bits != nullptr) {
    *bits = nullptr;
  }
  if (info == nullptr) {
    return nullptr;
  }
  const BitmapInfoHeader& header = info->header;
  const uint16_t bitCount = header.bitCount;
  const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                          bitCount == 24 || bitCount == 32;
  if (header.size < sizeof(BitmapInfoHeader) || header.width <= 0 || header.height == 0 ||
      header.planes != 1 || !knownDepth || header.compression != kBitmapRgb) {
    return nullptr;
  }
  const uint32_t rowBytes = DibRowBytes(header.width, bitCount);
  // Widened before negating, because the lowest 32-bit height has no positive 32-bit counterpart.
  const uint64_t rows = header.height < 0 ? -static_cast<int64_t>(header.height) : header.height;
  const uint64_t bytes = rowBytes * rows;
  if (bytes > 0x7fffffffu) {
    return nullptr;
  }
  auto* section = new (std::nothrow) DibSection;
  if (section == nullptr) {
    return nullptr;
  }
  try {
    section->header = header;
    section->header.size = sizeof(BitmapInfoHeader);
    section->header.sizeImage = static_cast<uint32_t>(bytes);
    const uint32_t entries = DibPaletteEntries(bitCount);
    // A clrUsed of 0 or above the depth's maximum reads the full table. At 8 bits, 16 reads 16
    // entries and the later resize adds 240 black ones.
    const uint32_t used =
        (header.clrUsed != 0 && header.clrUsed < entries) ? header.clrUsed : entries;
    // The colour table follows the header; read it through bytes, it is longer than the
    // one-entry array that names it.
    const auto* table = reinterpret_cast<const uint8_t*>(info) + sizeof(BitmapInfoHeader);
    section->colors.resize(used);
    if (used != 0) {
      std::memcpy(section->colors.data(), table, used * sizeof(RgbQuad));
    }
    section->colors.resize(entries, RgbQuad{0, 0, 0, 0});
    section->pixels.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    delete section;
    return nullptr;
  }
  section->rowBytes = rowBytes;
  section->rows = static_cast<uint32_t>(rows);
  if (bits != nullptr) {
    *bits = section->pixels.data();
  }
  return section;
}

bool DeleteBitmap(BitmapHandle bitmap)
{
  if (bitmap == nullptr) {
    return false;
  }
  delete bitmap;
  return true;
}

int32_t GetDibRows(BitmapHandle bitmap, uint32_t firstRow, uint32_t rows, void* bits,
                   BitmapInfo* info)
{
  if (bitmap == nullptr || info == nullptr) {
    return 0;
  }
  // Refers into info itself, so the comparison must come before the header is overwritten below.
  const BitmapInfoHeader& asked = info->header;
  if (asked.width != bitmap->header.width || asked.bitCount != bitmap->header.bitCount ||
      asked.compression != kBitmapRgb) {
    return 0;
  }
  if (firstRow >= bitmap->rows) {
    return 0;
  }
  // The subtraction cannot wrap, as firstRow is below the row count here: of 10 rows, asking 5
  // from row 8 gives 2.
  if (rows > bitmap->rows - firstRow) {
    rows = bitmap->rows - firstRow;
  }
  info->header = bitmap->header;
  // The full table is written whatever clrUsed says, so info needs room for 1024 bytes of colours
  // at 8 bits.
  if (!bitmap->colors.empty()) {
    std::memcpy(reinterpret_cast<uint8_t*>(info) + sizeof(BitmapInfoHeader), bitmap->colors.data(),
                bitmap->colors.size() * sizeof(RgbQuad));
  }
  if (bits != nullptr) {
    std::memcpy(bits, bitmap->pixels.data() + static_cast<size_t>(firstRow) * bitmap->rowBytes,
                static_cast<size_t>(rows) * bitmap->rowBytes);
  }
  return static_cast<int32_t>(rows);
}

} // namespace win32
