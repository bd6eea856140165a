/*
 * Turns a planar image buffer into a device-independent bitmap section with 8 bits per sample and
 * copies that section out as one packed memory block. Create allocates the header block and the
 * section; SetFromBuffer calls it and then fills the pixels through WriteDibRows8 or
 * WriteDibRows24, which choose a row template by container size and sample depth. GetPackedDib
 * works only on a created bitmap. Rows are stored bottom-up, so the fill starts at the last row in
 * memory and walks back with a negative stride.
 */
#include "foundations/imaging/VXBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundations/imaging/ConvertorTemplate.h"
#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"
#include "foundations/imaging/TriplerTemplate.h"
#include "foundations/imaging/VXBuffer2D.h"

using namespace velor::imaging;

namespace {

// The 40-byte header plus 256 colour entries of 4 bytes, 1064 bytes in all.
constexpr uint32_t kGreyHeaderBytes = 40 + 256 * 4;
constexpr uint32_t kPlainHeaderBytes = 44;

// Converter from a plane sample to the 8-bit value the bitmap stores: deeper samples keep their
// top 8 bits, shallower ones are raised to 8 bits; the result is cut to 8 bits.
template <class S>
std::unique_ptr<ConvertorTemplate<S, uint8_t>> NewDepthConverter(uint32_t bits)
{
  // A 12-bit sample 0xABC is shifted right by 4 and gives 0xAB.
  if (bits > 8) {
    return std::make_unique<RightShifterTemplate<S, uint8_t>>(static_cast<int32_t>(bits - 8));
  }
  // A 6-bit sample is shifted left by 2, so its largest value 63 becomes 252, not 255.
  if (bits < 8) {
    return std::make_unique<LeftShifterTemplate<S, uint8_t>>(static_cast<int32_t>(8 - bits));
  }
  return std::make_unique<CastTemplate<S, uint8_t>>();
}

template <class S>
bool WriteRows24(const VXBuffer2D& buffer, uint8_t* destination, int32_t stride)
{
  const uint32_t width = static_cast<uint32_t>(buffer.GetWidth());
  const uint32_t height = static_cast<uint32_t>(buffer.GetHeight());
  // The row templates only borrow this converter, so it has to live until their Rows call returns.
  const auto converter = NewDepthConverter<S>(buffer.GetBits());
  // With one or two channels only plane 0 is read, and it is written as grey.
  if (buffer.GetChannels() <= 2) {
    const S* plane = buffer.GetPlaneAs<const S>(0);
    if (plane == nullptr) {
      return false;
    }
    if constexpr (std::is_same_v<S, uint8_t>) {
      if (buffer.GetBits() == 8) {
        SimpleTriplerTemplate<uint8_t> tripler;
        return tripler.Rows(plane, destination, width, height, buffer.GetStride(), stride);
      }
    }
    TriplerTemplateSerial<S, uint8_t> tripler(converter.get());
    return tripler.Rows(plane, destination, width, height, buffer.GetStride(), stride);
  }
  // The planes go out in index order 0, 1, 2; a caller that needs another byte order has to swap
  // the planes first, as SetFromBuffer does.
  const S* p0 = buffer.GetPlaneAs<const S>(0);
  const S* p1 = buffer.GetPlaneAs<const S>(1);
  const S* p2 = buffer.GetPlaneAs<const S>(2);
  if (p0 == nullptr || p1 == nullptr || p2 == nullptr) {
    return false;
  }
  if constexpr (std::is_same_v<S, uint8_t>) {
    if (buffer.GetBits() == 8) {
      SimpleReinterlacerTemplate<uint8_t> interlacer;
      return interlacer.ReinterlaceRows(p0, p1, p2, destination, width, height, buffer.GetStride(),
                                        stride);
    }
  }
  InterlacerTemplateSerial<S, uint8_t> interlacer(converter.get());
  return interlacer.Rows(p0, p1, p2, destination, width, height, buffer.GetStride(), stride);
}

template <class S>
bool WriteRows8(const VXBuffer2D& buffer, uint8_t* destination, int32_t stride)
{
  const uint32_t width = static_cast<uint32_t>(buffer.GetWidth());
  const uint32_t height = static_cast<uint32_t>(buffer.GetHeight());
  const S* plane = buffer.GetPlaneAs<const S>(0);
  if constexpr (std::is_same_v<S, uint8_t>) {
    if (buffer.GetBits() == 8) {
      SimpleCopierTemplate<uint8_t> copier;
      return copier.CopyRows(plane, destination, width, height, buffer.GetStride(), stride);
    }
  }
  if constexpr (std::is_same_v<S, uint16_t>) {
    // Deeper samples keep their top 8 bits: the depth converter's shift, without a call per
    // sample.
    const uint32_t bits = buffer.GetBits();
    // A 16-bit container with 8 bits or fewer is left to the converter below, since its samples
    // need a cast or a left shift instead.
    if (bits > 8 && bits <= 16 && plane != nullptr && destination != nullptr) {
      const uint32_t shift = bits - 8;
      const auto* row = reinterpret_cast<const uint8_t*>(plane);
      for (uint32_t y = 0; y < height; ++y) {
        const auto* samples = reinterpret_cast<const uint16_t*>(row);
        for (uint32_t x = 0; x < width; ++x) {
          destination[x] = static_cast<uint8_t>(static_cast<uint32_t>(samples[x]) >> shift);
        }
        // The stride counts bytes, which is why the row pointer is a byte pointer and is cast to
        // samples again for each row.
        row += buffer.GetStride();
        destination += stride;
      }
      return true;
    }
  }
  const auto converter = NewDepthConverter<S>(buffer.GetBits());
  CopierTemplate<S, uint8_t> copier(converter.get());
  return copier.CopyRows(plane, destination, width, height, buffer.GetStride(), stride);
}

// Geometry the row writers can serve without reading or writing outside the buffers.
bool WritableGeometry(const VXBuffer2D& buffer)
{
  // The row writers cast both sizes to unsigned, so a negative one would become a huge loop count.
  // Zero passes, and the loops then have nothing to write.
  return buffer.GetWidth() >= 0 && buffer.GetHeight() >= 0;
}

} // namespace

namespace velor::imaging {

bool InitDibHeader(int32_t width, int32_t height, int32_t bitCount, win32::BitmapInfoHeader* header)
{
  if (header == nullptr) {
    return false;
  }
  std::memset(header, 0, kPlainHeaderBytes);
  // Rows of a DIB are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15
  // + 3) & ~3 gives 16. This is 32-bit arithmetic, so Create checks the size in 64 bits before
  // calling.
  const uint32_t rowBytes =
      (static_cast<uint32_t>(width) * ((static_cast<uint32_t>(bitCount) + 7) / 8) + 3) & ~3u;
  header->size = sizeof(win32::BitmapInfoHeader);
  header->width = width;
  // A positive height marks the DIB as bottom-up: the first row in memory is the bottom row of the
  // image.
  header->height = height;
  header->planes = 1;
  header->bitCount = static_cast<uint16_t>(bitCount);
  header->compression = win32::kBitmapRgb;
  header->sizeImage = rowBytes * static_cast<uint32_t>(height);
  return true;
}

// The container size selects the sample type, while the depth within the container selects the
// shift later; containers other than 8 or 16 bits are refused.
bool WriteDibRows24(const VXBuffer2D& buffer, uint8_t* destination, const int32_t* stride)
{
  if (!buffer.IsValid() || destination == nullptr || stride == nullptr ||
      !WritableGeometry(buffer)) {
    return false;
  }
  switch (buffer.GetContainerBits()) {
  case 8:
    return WriteRows24<uint8_t>(buffer, destination, *stride);
  case 16:
    return WriteRows24<uint16_t>(buffer, destination, *stride);
  default:
    return false;
  }
}

bool WriteDibRows8(const VXBuffer2D& buffer, uint8_t* destination, const int32_t* stride)
{
  if (!buffer.IsValid() || destination == nullptr || stride == nullptr ||
      buffer.GetChannels() != 1 || !WritableGeometry(buffer)) {
    return false;
  }
  switch (buffer.GetContainerBits()) {
  case 8:
    return WriteRows8<uint8_t>(buffer, destination, *stride);
  case 16:
    return WriteRows8<uint16_t>(buffer, destination, *stride);
  default:
    return false;
  }
}

} // namespace velor::imaging

// The block comes from calloc, so it must go back through free and not delete.
void VXBitmap::HeaderBlockDeleter::operator()(win32::BitmapInfo* block) const
{
  std::free(block);
}

VXBitmap::~VXBitmap()
{
  Release();
}

int32_t VXBitmap::GetWidth() const
{
  return header_ ? header_->header.width : 0;
}

int32_t VXBitmap::GetHeight() const
{
  return header_ ? header_->header.height : 0;
}

int32_t VXBitmap::GetBitCount() const
{
  return header_ ? header_->header.bitCount : 0;
}

int32_t VXBitmap::GetRowBytes() const
{
  if (!header_ || header_->header.height == 0) {
    return 0;
  }
  // The image size was computed as row bytes times height, so the division is exact and includes
  // the padding.
  return static_cast<int32_t>(header_->header.sizeImage /
                              static_cast<uint32_t>(header_->header.height));
}

bool VXBitmap::Create(int32_t width, int32_t height, int32_t bitCount)
{
  // An unchanged geometry keeps the existing section and its pixels, so refilling with images of
  // one size allocates nothing.
  if (header_ && width == GetWidth() && height == GetHeight() && bitCount == GetBitCount()) {
    return bits_ != nullptr;
  }
  Release();
  // A geometry whose pixel bytes do not fit the header's 32-bit size is refused here rather than
  // wrapping into a short section.
  if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 32) {
    return false;
  }
  const uint64_t rowBytes =
      (static_cast<uint64_t>(width) * ((static_cast<uint64_t>(bitCount) + 7) / 8) + 3) & ~3ull;
  // The product cannot wrap in 64 bits, as a row is below 2^33 bytes and the height below 2^31.
  // The limit of 2^31 - 1 also lets the row size, and its negative used as a stride, fit in
  // int32_t.
  if (rowBytes * static_cast<uint64_t>(height) > 0x7fffffffu) {
    return false;
  }
  // Depths below 8 bits also carry a colour table, which the section and the packed DIB read
  // after the header; the block holds it (all zero) so that nobody reads past its end.
  const uint32_t tableBytes = 4u * win32::DibPaletteEntries(static_cast<uint16_t>(bitCount));
  const uint32_t blockBytes =
      bitCount == 8
          ? kGreyHeaderBytes
          : std::max<uint32_t>(kPlainHeaderBytes, sizeof(win32::BitmapInfoHeader) + tableBytes);
  header_.reset(static_cast<win32::BitmapInfo*>(std::calloc(1, blockBytes)));
  if (!header_) {
    return false;
  }
  // Entry i is the grey (i, i, i), so a stored sample of 200 is shown as grey 200.
  if (bitCount == 8) {
    uint8_t* table = reinterpret_cast<uint8_t*>(header_.get()) + sizeof(win32::BitmapInfoHeader);
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t grey = static_cast<uint8_t>(i);
      const win32::RgbQuad entry{grey, grey, grey, 0};
      std::memcpy(table + 4 * i, &entry, 4);
    }
  }
  if (InitDibHeader(width, height, bitCount, &header_->header)) {
    void* bits = nullptr;
    // The pixel memory belongs to the section, so bits_ is valid only as long as section_ exists.
    section_ = win32::CreateDibSection(header_.get(), &bits);
    bits_ = static_cast<uint8_t*>(bits);
  }
  return bits_ != nullptr;
}

bool VXBitmap::SetFromBuffer(const VXBuffer2D& buffer)
{
  if (!buffer.IsValid()) {
    return false;
  }
  // One channel gives an 8-bit bitmap with the grey table, three give a 24-bit one.
  if (!Create(buffer.GetWidth(), buffer.GetHeight(),
              static_cast<int32_t>(buffer.GetChannels() * 8))) {
    return false;
  }
  const int32_t rowBytes = GetRowBytes();
  // With 4 rows of 16 bytes the size is 64: the top image row goes to offset 48 and the next ones
  // to 32, 16 and 0.
  uint8_t* start = bits_ + header_->header.sizeImage - rowBytes;
  const int32_t stride = -rowBytes;
  if (buffer.GetChannels() == 3) {
    // A 24-bit DIB stores blue first, so the view exchanges planes 0 and 2 and a red, green, blue
    // buffer is written as blue, green, red.
    VXBuffer2D view(buffer);
    view.SetPlane(buffer.GetPlanePtr(2), 0);
    view.SetPlane(buffer.GetPlanePtr(0), 2);
    return WriteDibRows24(view, start, &stride);
  }
  if (buffer.GetChannels() == 1) {
    return WriteDibRows8(buffer, start, &stride);
  }
  return false;
}

bool VXBitmap::GetPackedDib(win32::MemoryHandle& handle)
{
  // A handle that is already set is refused, so a block the caller still holds is not overwritten.
  // On success the caller owns the new block.
  if (handle != nullptr || !IsCreated()) {
    return false;
  }
  const win32::BitmapInfoHeader& header = header_->header;
  const uint32_t paletteEntries = win32::DibPaletteEntries(header.bitCount);
  // The layout is header, colour table, pixels without gaps. An 8-bit image of 5 x 4 has rows of 8
  // bytes and needs 32 + 40 + 1024 = 1096 bytes.
  const size_t bytes = static_cast<size_t>(header.sizeImage) + header.size + 4u * paletteEntries;
  handle = win32::AllocateMemory(win32::kMemoryMoveable | win32::kMemoryZeroInit, bytes);
  if (handle == nullptr) {
    return false;
  }
  auto* block = static_cast<uint8_t*>(win32::LockMemory(handle));
  bool done = false;
  if (block != nullptr) {
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + sizeof(header),
                reinterpret_cast<const uint8_t*>(header_.get()) + sizeof(header),
                4u * paletteEntries);
    auto* info = reinterpret_cast<win32::BitmapInfo*>(block);
    // The copied header describes the format the rows are requested in, so it must be in the block
    // before this call; a result of 0 counts as failure.
    done = win32::GetDibRows(section_, 0, static_cast<uint32_t>(header.height),
                             block + header.size + 4u * paletteEntries, info) != 0;
    win32::UnlockMemory(handle);
  }
  // After a failure the handle is null again, so the caller has nothing to free and may call again
  // with the same variable.
  if (!done) {
    win32::FreeMemory(handle);
    handle = nullptr;
  }
  return done;
}

void VXBitmap::Release()
{
  // The pixels go with the section, hence bits_ is cleared too; a second call finds nothing left
  // to release.
  if (section_ != nullptr) {
    win32::DeleteBitmap(section_);
    section_ = nullptr;
  }
  bits_ = nullptr;
  header_.reset();
}
