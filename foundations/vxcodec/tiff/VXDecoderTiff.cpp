/*
 * Decodes TIFF images from a file or a memory block into rows of 8- or 16-bit gray or RGB samples.
 * Both entry points reset the state, open a libtiff handle and pass it to DecodeOpened, which owns
 * it and publishes it in tiff_ only while Decode runs. ReadHeader must succeed before rows are
 * read: it picks the sample layout and sets the flags for inversion, alpha removal and palette
 * lookup. GetRowBytes sizes the row buffer from these, and ReadRow applies them in place.
 */
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

#include "foundations/core/Guarded.h"
#include "foundations/vxcodec/tiff/TiffWrapper.h"

using namespace velor::vxcodec;

namespace {

// The bytes of image data the file can hold: its strips' declared sizes, never more than the
// file itself.
uint64_t StoredStripBytes(TIFF* tiff)
{
  uint64_t* counts = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || counts == nullptr)
    return 0;
  const uint32_t strips = TIFFNumberOfStrips(tiff);
  uint64_t total = 0;
  // Each count is the file's own claim, so it is capped at 2^40; a single count near UINT64_MAX
  // would otherwise wrap the sum to a small number.
  for (uint32_t i = 0; i < strips; ++i)
    total += counts[i] > (uint64_t{1} << 40) ? (uint64_t{1} << 40) : counts[i];
  const TIFFSizeProc sizeOf = TIFFGetSizeProc(tiff);
  if (sizeOf != nullptr) {
    const uint64_t fileSize = static_cast<uint64_t>(sizeOf(TIFFClientdata(tiff)));
    total = total < fileSize ? total : fileSize;
  }
  return total;
}

// A declared size the strips cannot fill is refused before anything is allocated for it:
// uncompressed rows must be stored whole, compressed ones expand at most a few thousand times.
bool StripsCanHold(TIFF* tiff, uint64_t imageBytes)
{
  uint16_t compression = COMPRESSION_NONE;
  if (TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression) != 1)
    return false;
  constexpr uint64_t kLargestExpansion = 4096;
  const uint64_t stored = StoredStripBytes(tiff);
  // A 100 x 10 RGB image of 8 bits needs 3000 bytes: uncompressed, the strips must declare all
  // 3000, while compressed, one stored byte already allows 4096.
  return compression == COMPRESSION_NONE ? imageBytes <= stored
                                         : imageBytes <= stored * kLargestExpansion;
}

} // namespace

VXDecoderTiff::VXDecoderTiff(VXCodecProgress* progress) : VXDecoder(progress)
{
  TiffInstallMessageHandlers();
}

VXDecoderTiff::~VXDecoderTiff() = default;

// Takes ownership of tiff, and accepts null so that callers can pass the result of an open
// straight in. The handle closes on return, after tiff_ has been cleared.
bool VXDecoderTiff::DecodeOpened(TIFF* tiff, bool headerOnly)
{
  if (tiff == nullptr)
    return false;
  TiffHandle handle(tiff);
  tiff_ = tiff;
  const bool ok = velor::core::Guarded(false, [&] { return Decode(headerOnly); });
  tiff_ = nullptr;
  return ok;
}

bool VXDecoderTiff::DecodeFile(const std::string& path, bool headerOnly)
{
  Reset();
  return DecodeOpened(TiffOpenFileForReading(path), headerOnly);
}

bool VXDecoderTiff::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly)
{
  Reset();
  // Without scanning, the header must be at the very first byte, and data and size stay as they
  // are. Only magic 42 matches, so the big form is refused here, as are null or empty blocks.
  if (!FindTiffStart(data, size, false))
    return false;
  return DecodeOpened(TiffOpenMemoryForReading(data, size), headerOnly);
}

// Accepts one, three or four samples of 8 or 16 bits, and refuses any photometric without a case
// below. The cases set only the flags they need and rely on Reset having cleared the rest;
// otherwise an inverted image would leave the next one inverted too.
bool VXDecoderTiff::ReadHeader()
{
  Reset();
  if (tiff_ == nullptr)
    return false;
  uint16_t spp = 0;
  if (TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &spp) != 1)
    spp = 0;
  if (spp != 1 && spp != 3 && spp != 4)
    return false;
  uint16_t bps = 0;
  if (TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bps) != 1)
    bps = 0;
  if (bps != 8 && bps != 16)
    return false;
  // No case matches 0xFFFF, so a file lacking this field ends in the default branch and is
  // refused.
  uint16_t photometric = 0xFFFF;
  if (TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
    photometric = 0xFFFF;
  switch (photometric) {
  case PHOTOMETRIC_MINISWHITE:
    if (spp != 1)
      return false;
    invert_ = true;
    channels_ = 1;
    break;
  case PHOTOMETRIC_MINISBLACK:
    if (spp != 1)
      return false;
    channels_ = 1;
    break;
  case PHOTOMETRIC_RGB:
    if (spp == 1)
      return false;
    channels_ = 3;
    dropAlpha_ = spp == 4;
    break;
  case PHOTOMETRIC_PALETTE: {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (spp != 1 || TIFFGetField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 ||
        red == nullptr || green == nullptr || blue == nullptr)
      return false;
    palette_ = true;
    // The three tables belong to the libtiff handle and are valid only while it is open. ReadRow
    // checks tiff_ before it uses them.
    red_ = red;
    green_ = green;
    blue_ = blue;
    channels_ = 3;
    break;
  }
  default:
    return false;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  if (TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height) != 1)
    return false;
  // Both sides are stored as int below, so larger values are refused first.
  if (width < 1 || height < 1 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    return false;
  if (!StripsCanHold(tiff_, static_cast<uint64_t>(width) * height * spp * (bps / 8)))
    return false;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  bits_ = bps;
  containerBits_ = bps;
  // Index 0 takes the text as libtiff parsed it, index 1 the raw bytes, which may contain zeros.
  SetText(TiffGetDescription(tiff_, false), 0);
  SetText(TiffGetDescription(tiff_, true), 1);
  return true;
}

// Gives the room ReadRow works in, not the finished row: RGBA counts its fourth sample, since
// libtiff delivers it before it is dropped, and palette images count three samples per one-sample
// index. At width 100, 8-bit RGBA needs 400 bytes and a 16-bit palette row 600. Returns -1 when
// the result is not positive or exceeds an int.
int VXDecoderTiff::GetRowBytes()
{
  const int64_t samples = static_cast<int64_t>(channels_) + (dropAlpha_ ? 1 : 0);
  const int64_t bytes = static_cast<int64_t>(containerBits_) * width_ / 8 * samples;
  return bytes <= 0 || bytes > 0x7FFFFFFF ? -1 : static_cast<int>(bytes);
}

// bytes should come from GetRowBytes: the scan line test covers only what libtiff writes, while
// palette expansion fills three samples per pixel.
bool VXDecoderTiff::ReadRow(int row, uint8_t* buffer, int bytes)
{
  if (tiff_ == nullptr || buffer == nullptr || bytes <= 0)
    return false;
  // libtiff fills a whole scan line; refuse layouts (planar, odd tags) whose line would not fit.
  if (TIFFScanlineSize64(tiff_) > static_cast<uint64_t>(bytes))
    return false;
  if (TIFFReadScanline(tiff_, buffer, static_cast<uint32_t>(row), 0) != 1)
    return false;
  if (invert_) {
    // XOR with all ones equals maximum minus value: at 8 bits, 0 becomes 255 and 200 becomes 55.
    const unsigned mask = (1u << bits_) - 1u;
    if (containerBits_ == 8) {
      for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] ^ mask);
    } else if (containerBits_ == 16) {
      auto* words = reinterpret_cast<uint16_t*>(buffer);
      for (int i = 0; i < bytes / 2; ++i)
        words[i] = static_cast<uint16_t>(words[i] ^ mask);
    } else {
      return false;
    }
  }
  if (dropAlpha_) {
    if (containerBits_ == 8) {
      // Packing runs front to back, because the target 3 * x never passes the source 4 * x; pixel
      // 1 moves from 4..6 to 3..5. The end of the buffer keeps leftover samples.
      for (int x = 0; x < width_; ++x) {
        buffer[3 * x] = buffer[4 * x];
        buffer[3 * x + 1] = buffer[4 * x + 1];
        buffer[3 * x + 2] = buffer[4 * x + 2];
      }
    } else if (containerBits_ == 16) {
      auto* words = reinterpret_cast<uint16_t*>(buffer);
      for (int x = 0; x < width_; ++x) {
        words[3 * x] = words[4 * x];
        words[3 * x + 1] = words[4 * x + 1];
        words[3 * x + 2] = words[4 * x + 2];
      }
    } else {
      return false;
    }
  }
  if (palette_) {
    // Back to front, so that each index is read before its RGB triple overwrites it.
    if (containerBits_ == 8) {
      for (int x = width_ - 1; x >= 0; --x) {
        const uint8_t i = buffer[x];
        // Colour map entries are 16 bits wide, so an 8-bit row keeps the high byte: 0x1234 becomes
        // 0x12.
        buffer[3 * x] = static_cast<uint8_t>(red_[i] >> 8);
        buffer[3 * x + 1] = static_cast<uint8_t>(green_[i] >> 8);
        buffer[3 * x + 2] = static_cast<uint8_t>(blue_[i] >> 8);
      }
    } else if (containerBits_ == 16) {
      auto* words = reinterpret_cast<uint16_t*>(buffer);
      for (int x = width_ - 1; x >= 0; --x) {
        const uint16_t i = words[x];
        words[3 * x] = red_[i];
        words[3 * x + 1] = green_[i];
        words[3 * x + 2] = blue_[i];
      }
    } else {
      return false;
    }
  }
  return true;
}

void VXDecoderTiff::SetText(const std::string& text, int index)
{
  if (index == 0)
    comment_ = text;
  else
    description_ = text;
}

// Also drops the palette pointers, which would otherwise refer to tables of a handle already
// closed.
void VXDecoderTiff::Reset()
{
  VXDecoder::Reset();
  invert_ = false;
  dropAlpha_ = false;
  palette_ = false;
  red_ = nullptr;
  green_ = nullptr;
  blue_ = nullptr;
}

const std::string& VXDecoderTiff::GetText(bool second)
{
  return second ? description_ : comment_;
}
