/*
 * Checks an in-memory image and writes it out through libpng. libpng reports errors by a long
 * jump, which WritePng turns into a false return with the text left in error.
 */
#include "platform/twainapp/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "foundations/core/UniqueFile.h"

namespace {

// libpng requires that an error handler does not return, so the message is copied first and the
// jump then lands at the setjmp in WritePng.
void OnPngError(png_structp png, png_const_charp message)
{
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

} // namespace

bool WritePng(const std::string& path, const PngImage& image, std::string& error)
{
  const size_t sampleBytes = image.bitDepth == 16 ? 2 : 1;
  const size_t rowBytes = static_cast<size_t>(image.width) * image.channels * sampleBytes;
  // A 10 x 4 RGB image at 16 bits needs 60 bytes a row and 240 in all; a longer buffer is
  // accepted. Checking before fopen keeps a refused image from truncating an existing file.
  if (image.width == 0 || image.height == 0 || (image.channels != 1 && image.channels != 3) ||
      (image.bitDepth != 8 && image.bitDepth != 16) ||
      image.pixels.size() < rowBytes * image.height) {
    error = "unsupported image layout";
    return false;
  }
  velor::core::UniqueFile file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "cannot create the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot create the PNG writer";
    return false;
  }
  // Must precede the libpng calls that can jump. OnPngError has already filled error by then.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  const int colourType = image.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, image.width, image.height, static_cast<int>(image.bitDepth), colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Records, say, 12 real bits in 16-bit samples; it must be set before png_write_info.
  if (image.significantBits > 0 && image.significantBits < image.bitDepth) {
    png_color_8 bits{};
    bits.gray = static_cast<png_byte>(image.significantBits);
    bits.red = bits.green = bits.blue = static_cast<png_byte>(image.significantBits);
    png_set_sBIT(png, info, &bits);
  }
  png_write_info(png, info);
  if (image.bitDepth == 16) {
    png_set_swap(png); // PNG stores 16-bit samples big-endian
  }
  for (uint32_t row = 0; row < image.height; ++row) {
    png_write_row(png, image.pixels.data() + row * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may fail to reach the disk only now, so success waits for the flush.
  if (std::fflush(file.get()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
