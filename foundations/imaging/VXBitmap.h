#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/Bitmap.h"
#include "platform/win32/MemoryHandle.h"

class VXBuffer2D;

namespace velor::imaging {

// Fills a bitmap header for an uncompressed bottom-up DIB: rows padded to 4 bytes. Clears the
// first 44 bytes of the block first. False for a null header.
bool InitDibHeader(int32_t width, int32_t height, int32_t bitCount,
                   win32::BitmapInfoHeader* header);

// Row writers of SetFromBuffer: samples reduced to 8 bits (deeper samples keep their top 8 bits,
// shallower ones are raised), written from destination on, stepping by *stride bytes per row
// (negative for bottom-up). 24-bit pixels are written in plane order 0, 1, 2.
bool WriteDibRows24(const VXBuffer2D& buffer, uint8_t* destination, const int32_t* stride);
bool WriteDibRows8(const VXBuffer2D& buffer, uint8_t* destination, const int32_t* stride);

} // namespace velor::imaging

// A device-independent bitmap made from a planar buffer (one plane: 8-bit grey with a grey
// ramp palette; three planes: 24-bit B G R), handed out as a packed DIB in a global memory
// block that the receiver frees.
class VXBitmap
{
public:
  VXBitmap() = default;
  virtual ~VXBitmap();

  VXBitmap(const VXBitmap&) = delete;
  VXBitmap& operator=(const VXBitmap&) = delete;

  // Makes sure a section of this geometry exists (kept when unchanged).
  bool Create(int32_t width, int32_t height, int32_t bitCount);
  // Creates the section for the buffer and writes its pixels, image row 0 last in memory.
  bool SetFromBuffer(const VXBuffer2D& buffer);
  // A new block: header, colour table, rows bottom-up. False when handle is already set.
  bool GetPackedDib(win32::MemoryHandle& handle);
  void Release();

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetBitCount() const;
  int32_t GetRowBytes() const;
  win32::BitmapInfo* GetHeader() const { return header_.get(); }
  uint8_t* GetBits() const { return bits_; }
  bool IsCreated() const { return section_ != nullptr && header_ != nullptr; }

private:
  struct HeaderBlockDeleter
  {
    void operator()(win32::BitmapInfo* block) const;
  };

  uint8_t* bits_ = nullptr;
  win32::BitmapHandle section_ = nullptr;
  std::unique_ptr<win32::BitmapInfo, HeaderBlockDeleter> header_;
};
