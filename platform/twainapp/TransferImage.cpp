/*
 * Turns the bytes of a finished TWAIN transfer into a PngImage whose rows run from the top down
 * without padding. Two independent entry points serve the two transfer kinds: one decodes a single
 * bitmap block, the other interleaves separate planes. Each finishes its checks before it touches
 * the image, so a refusal leaves the image as it was and only sets error.
 */
#include "platform/twainapp/TransferImage.h"

#include <cstring>

namespace velor::twainapp {

namespace {

constexpr uint32_t kBitmapHeaderSize = 40;
constexpr size_t kPaletteSize = 256 * 4;

template <typename T>
T Read(const uint8_t* bytes)
{
  // Copied rather than cast, since a header field may lie at an unaligned address. The caller must
  // have checked that the bytes exist.
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

bool Refuse(std::string& error, const char* why)
{
  error = why;
  return false;
}

} // namespace

bool DecodeDib(const uint8_t* bytes, size_t size, PngImage& image, std::string& error)
{
  if (bytes == nullptr || size < kBitmapHeaderSize) {
    return Refuse(error, "the bitmap is shorter than its header");
  }
  const uint32_t headerSize = Read<uint32_t>(bytes);
  const int32_t width = Read<int32_t>(bytes + 4);
  const int32_t height = Read<int32_t>(bytes + 8);
  const uint16_t bitCount = Read<uint16_t>(bytes + 14);
  // INT32_MIN is refused because its negation, needed for the row count, does not fit in int32_t.
  if (headerSize != kBitmapHeaderSize || width <= 0 || height == 0 || height == INT32_MIN ||
      (bitCount != 8 && bitCount != 24)) {
    return Refuse(error, "the bitmap has an unknown layout");
  }
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  const uint32_t channels = bitCount == 24 ? 3 : 1;
  // Stored rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes hold 15 of samples.
  const size_t rowBytes = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  const size_t pixelOffset = headerSize + (bitCount == 8 ? kPaletteSize : 0);
  // Every row must lie inside the block; the division keeps the product from wrapping.
  if (pixelOffset > size || (size - pixelOffset) / rowBytes < rows) {
    return Refuse(error, "the bitmap's rows run past the end of its block");
  }
  const uint8_t* pixels = bytes + pixelOffset;
  image.width = static_cast<uint32_t>(width);
  image.height = rows;
  image.channels = channels;
  image.bitDepth = 8;
  image.significantBits = 8;
  image.pixels.resize(static_cast<size_t>(width) * channels * rows);
  for (uint32_t y = 0; y < rows; ++y) {
    // Positive heights are stored bottom-up.
    const uint32_t stored = height > 0 ? rows - 1 - y : y;
    const uint8_t* in = pixels + stored * rowBytes;
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * width * channels;
    for (int32_t x = 0; x < width; ++x) {
      // Palette entries take 4 bytes with red third: sample 7 reads byte 40 + 28 + 2 = 70.
      if (channels == 1) {
        // Through the palette, which is grey.
        out[x] = bytes[headerSize + in[x] * 4 + 2];
      } else {
        out[x * 3 + 0] = in[x * 3 + 2];
        out[x * 3 + 1] = in[x * 3 + 1];
        out[x * 3 + 2] = in[x * 3 + 0];
      }
    }
  }
  return true;
}

bool AssembleMemoryImage(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& last,
                         const std::vector<std::vector<uint8_t>>& planes, PngImage& image,
                         std::string& error)
{
  const bool colour = info.PixelType == TWPT_RGB;
  const int32_t samplesPerPixel = colour ? 3 : 1;
  if ((!colour && info.PixelType != TWPT_GRAY) || info.SamplesPerPixel != samplesPerPixel) {
    return Refuse(error, "the image information gives an unknown pixel type");
  }
  // The division drops a remainder, which the product check below catches: 25 bits over 3 samples
  // gives 8, and 8 * 3 is not 25.
  const int32_t sampleBits = info.BitsPerPixel / samplesPerPixel;
  if ((sampleBits != 8 && sampleBits != 16) || sampleBits * samplesPerPixel != info.BitsPerPixel ||
      info.BitsPerSample[0] != sampleBits) {
    return Refuse(error, "the image information gives bits that fit no row layout");
  }
  if (planes.size() != static_cast<size_t>(samplesPerPixel)) {
    return Refuse(error, "the memory transfer gave another number of planes than the image has");
  }
  const uint32_t sampleBytes = static_cast<uint32_t>(sampleBits) / 8;
  // A negative width counts as zero here, so the cast cannot make it huge before the check below
  // refuses it.
  const uint64_t bytesPerRow =
      static_cast<uint64_t>(info.ImageWidth > 0 ? info.ImageWidth : 0) * sampleBytes;
  if (info.ImageWidth <= 0 || info.ImageLength <= 0 ||
      last.Columns != static_cast<uint32_t>(info.ImageWidth) ||
      last.Rows != static_cast<uint32_t>(info.ImageLength) || last.BytesPerRow != bytesPerRow) {
    return Refuse(error, "the memory transfer's rows differ from the image information");
  }
  // Rows carry no padding, as BytesPerRow was just held to the exact width. A longer plane is
  // accepted and its tail ignored.
  const uint64_t planeBytes = bytesPerRow * last.Rows;
  for (const std::vector<uint8_t>& plane : planes) {
    if (plane.size() < planeBytes) {
      return Refuse(error, "the memory transfer gave a short plane");
    }
  }
  image.width = last.Columns;
  image.height = last.Rows;
  image.channels = static_cast<uint32_t>(samplesPerPixel);
  image.bitDepth = static_cast<uint32_t>(sampleBits);
  image.significantBits = image.bitDepth;
  const size_t pixelCount = static_cast<size_t>(image.width) * image.height;
  image.pixels.resize(pixelCount * image.channels * sampleBytes);
  for (uint32_t p = 0; p < image.channels; ++p) {
    for (size_t i = 0; i < pixelCount; ++i) {
      // Sample i of plane p becomes channel p of pixel i: with 3 channels of 2 bytes, sample 2 of
      // plane 1 moves from byte 4 to byte (2 * 3 + 1) * 2 = 14.
      std::memcpy(image.pixels.data() + (i * image.channels + p) * sampleBytes,
                  planes[p].data() + i * sampleBytes, sampleBytes);
    }
  }
  return true;
}

} // namespace velor::twainapp
