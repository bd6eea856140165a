#include "foundations/vxcodec/VXImageCodec_LibPNG.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <png.h>

#include "foundations/core/Guarded.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/Utf8FileOpen.h"

using namespace velor::vxcodec;
using namespace velor::imaging;

// libpng reports errors by jumping back into the function that set the jump buffer. The
// functions below that call setjmp therefore hold no object with a destructor: everything they
// allocate is plain memory, released explicitly on both paths, and C++ objects are made by
// their callers.

namespace {

struct PngContext
{
  std::jmp_buf jump;
  FILE* file;
};

[[noreturn]] void PngError(png_structp png, png_const_charp /*message*/)
{
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::longjmp(context->jump, 1);
}

void PngWarning(png_structp /*png*/, png_const_charp /*message*/)
{
}

void PngRead(png_structp png, png_bytep data, size_t length)
{
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, context->file) != length)
    png_error(png, "Read Error");
}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, context->file) != length)
    png_error(png, "Write Error");
}

// The read structures over the context's file; false (nothing left allocated) when either
// cannot be made.
bool PngCreateReader(PngContext* context, png_structp* png, png_infop* info)
{
  *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, PngError, PngWarning);
  if (*png == nullptr)
    return false;
  *info = png_create_info_struct(*png);
  if (*info == nullptr) {
    png_destroy_read_struct(png, nullptr, nullptr);
    return false;
  }
  png_set_read_fn(*png, context, PngRead);
  // A fault libpng calls benign (a chunk it cannot allocate, for one) fails the read instead of
  // being passed over, and no chunk may make libpng allocate more than the file can hold: a few
  // bytes claiming a gigabyte of text are refused, not zeroed.
  png_set_benign_errors(*png, 0);
  struct stat status;
  if (context->file != nullptr && fstat(fileno(context->file), &status) == 0) {
    // Compressed text inflates at most about 1032 times.
    const uint64_t limit = static_cast<uint64_t>(status.st_size) * 1100 + 65536;
    png_set_chunk_malloc_max(
        *png, static_cast<png_alloc_size_t>(std::min<uint64_t>(limit, PNG_SIZE_MAX)));
  }
  return true;
}

// Decoded rows of a load, freed by FreeRows.
struct PngRows
{
  png_bytep* rows;
  uint32_t width;
  uint32_t height;
  int colorType;
  bool aborted;
};

void FreeRows(PngRows* result)
{
  if (result->rows != nullptr) {
    for (uint32_t y = 0; y < result->height; ++y)
      std::free(result->rows[y]);
    std::free(result->rows);
  }
  result->rows = nullptr;
}

// Reads every row of the file into result (height rows of width x 4 bytes). The progress buffer
// is described as width x height, one 8-bit channel, and handed to the callback.
bool PngReadRows(FILE* file, VXBuffer2D* progressBuffer, VXImageProgressCallback callback,
                 void* user, PngRows* result)
{
  PngContext context;
  context.file = file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!PngCreateReader(&context, &png, &info))
    return false;
  // Everything changed after this point lives in *result, so it is intact after a jump.
  if (setjmp(context.jump) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    FreeRows(result);
    return false;
  }
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // 16-bit files are not loaded.
  if (bitDepth > 8)
    png_error(png, "16-bit samples");
  // Deflate expands at most about 1032 times, so a file far too short for its rows fails here
  // rather than after height rows were allocated.
  struct stat status;
  const uint64_t fileRowBytes =
      (static_cast<uint64_t>(width) * png_get_channels(png, info) * bitDepth + 7) / 8 + 1;
  if (fstat(fileno(context.file), &status) != 0 ||
      fileRowBytes * height > static_cast<uint64_t>(status.st_size) * 1100 + 65536)
    png_error(png, "image data cannot fit the file");
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_expand(png);
  if (bitDepth < 8)
    png_set_expand(png);
  png_set_strip_16(png);
  png_set_packing(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    png_set_expand(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Every plane of the image must fit one 32-bit block, as the image memory does.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
  if (width == 0 || height == 0 || rowBytes * height > 0xFFFFFFFFull ||
      png_get_rowbytes(png, info) > rowBytes)
    png_error(png, "image too large");
  result->width = width;
  result->colorType = colorType;
  result->rows = static_cast<png_bytep*>(std::calloc(height, sizeof(png_bytep)));
  if (result->rows == nullptr)
    png_error(png, "out of memory");
  result->height = height;
  for (uint32_t y = 0; y < height; ++y) {
    result->rows[y] = static_cast<png_bytep>(std::malloc(static_cast<size_t>(rowBytes)));
    if (result->rows[y] == nullptr)
      png_error(png, "out of memory");
  }
  progressBuffer->SetWidth(static_cast<int32_t>(width));
  progressBuffer->SetHeight(static_cast<int32_t>(height));
  for (int pass = 0; pass < passes && !result->aborted; ++pass) {
    for (uint32_t y = 0; y < height; ++y) {
      if (callback != nullptr) {
        const int64_t rows =
            (static_cast<int64_t>(y) + static_cast<int64_t>(pass) * height) / passes;
        // An exception must not pass the reader's state by: it ends the read as a refusal.
        if (!velor::core::Guarded(false, [&] {
              return callback(progressBuffer, static_cast<int32_t>(rows), user);
            })) {
          result->aborted = true;
          break;
        }
      }
      png_read_row(png, result->rows[y], nullptr);
    }
  }
  // An aborted read leaves the image data unfinished, so the end is not read then.
  if (!result->aborted)
    png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool CopyRows(const PngRows& rows, VXImage* image)
{
  uint32_t channels = 0;
  switch (rows.colorType) {
  case PNG_COLOR_TYPE_GRAY:
    channels = 1;
    break;
  case PNG_COLOR_TYPE_RGB:
  case PNG_COLOR_TYPE_PALETTE:
    channels = 3;
    break;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
  case PNG_COLOR_TYPE_RGB_ALPHA:
    channels = 4;
    break;
  default:
    return false;
  }
  if (!image->Allocate(static_cast<int32_t>(rows.width), static_cast<int32_t>(rows.height),
                       channels, 8, 0))
    return false;
  const int32_t stride = image->GetStride();
  for (uint32_t y = 0; y < rows.height; ++y) {
    const uint8_t* in = rows.rows[y];
    uint8_t* planes[4];
    for (uint32_t p = 0; p < channels; ++p)
      planes[p] = image->GetPlanePtr(p) + static_cast<int64_t>(y) * stride;
    for (uint32_t x = 0; x < rows.width; ++x) {
      switch (rows.colorType) {
      case PNG_COLOR_TYPE_GRAY:
        planes[0][x] = in[2 * x];
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        planes[0][x] = planes[1][x] = planes[2][x] = in[2 * x];
        planes[3][x] = in[2 * x + 1];
        break;
      default:
        for (uint32_t p = 0; p < channels; ++p)
          planes[p][x] = in[4 * x + p];
        break;
      }
    }
  }
  return true;
}

bool PngReadFile(VXImage* image, FILE* file, VXImageProgressCallback callback, void* user)
{
  VXBuffer2D progressBuffer(0, 0, 1, 8, 0, true);
  PngRows rows = {nullptr, 0, 0, 0, false};
  if (!PngReadRows(file, &progressBuffer, callback, user, &rows))
    return false;
  const bool ok = !rows.aborted && CopyRows(rows, image);
  FreeRows(&rows);
  return ok;
}

// Fills one interleaved 8-bit row from the buffer's planes.
void FillRow(const VXBuffer2D* buffer, uint32_t channels, int32_t y, int shift, uint8_t* row)
{
  const uint32_t container = buffer->GetContainerBits();
  const int32_t width = buffer->GetWidth();
  for (uint32_t p = 0; p < channels; ++p) {
    const uint8_t* plane = buffer->GetPlanePtr(p);
    if (plane == nullptr)
      continue;
    plane += static_cast<int64_t>(y) * buffer->GetStride();
    for (int32_t x = 0; x < width; ++x) {
      int32_t sample = 0;
      if (container == 8)
        sample = plane[x];
      else if (container == 16)
        sample = reinterpret_cast<const uint16_t*>(plane)[x];
      else
        continue;
      row[static_cast<size_t>(x) * channels + p] = static_cast<uint8_t>(ShiftSample(sample, shift));
    }
  }
}

struct PngWriteState
{
  uint8_t* row;
  bool aborted;
};

bool PngWriteRows(const VXBuffer2D* buffer, FILE* file, int colorType, uint32_t channels, int shift,
                  VXImageProgressCallback callback, void* user, PngWriteState* state)
{
  PngContext context;
  context.file = file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(context.jump) != 0) {
    png_destroy_write_struct(&png, &info);
    std::free(state->row);
    state->row = nullptr;
    return false;
  }
  png_set_write_fn(png, &context, PngWrite, nullptr);
  const int32_t width = buffer->GetWidth();
  const int32_t height = buffer->GetHeight();
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  state->row = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width), 4));
  if (state->row == nullptr)
    png_error(png, "out of memory");
  for (int32_t y = 0; y < height; ++y) {
    FillRow(buffer, channels, y, shift, state->row);
    png_write_row(png, state->row);
    if (callback != nullptr && !velor::core::Guarded(false, [&] {
          return callback(const_cast<VXBuffer2D*>(buffer), y, user);
        })) {
      state->aborted = true;
      break;
    }
  }
  std::free(state->row);
  state->row = nullptr;
  if (!state->aborted)
    png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return !state->aborted;
}

bool PngWriteFile(VXBuffer2D* buffer, FILE* file, VXImageProgressCallback callback, void* user,
                  int flags)
{
  if (buffer == nullptr || file == nullptr)
    return false;
  int colorType = 0;
  switch (buffer->GetChannels()) {
  case 1:
    colorType = PNG_COLOR_TYPE_GRAY;
    break;
  case 3:
    colorType = PNG_COLOR_TYPE_RGB;
    break;
  case 4:
    colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    break;
  default:
    return false;
  }
  const int shift = (flags & velor::vxcodec::kScaleBySignificantBits) != 0
                        ? static_cast<int>(buffer->GetBits()) - 8
                        : static_cast<int>(buffer->GetContainerBits()) - 8;
  PngWriteState state = {nullptr, false};
  return PngWriteRows(buffer, file, colorType, buffer->GetChannels(), shift, callback, user,
                      &state);
}

bool PngReadHeader(FILE* file, png_uint_32* width, png_uint_32* height, int* bitDepth,
                   int* colorType)
{
  PngContext context;
  context.file = file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!PngCreateReader(&context, &png, &info))
    return false;
  if (setjmp(context.jump) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_info(png, info);
  png_get_IHDR(png, info, width, height, bitDepth, colorType, nullptr, nullptr, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

} // namespace

const char* const* VXImageCodec_LibPNG::Extensions() const
{
  static const char* const kExtensions[] = {"png", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_LibPNG::Signatures() const
{
  static const uint8_t kBytes[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  static const VXImageCodecSignature kSignature = {0, 8, kBytes};
  static const VXImageCodecSignature* const kSignatures[] = {&kSignature, nullptr};
  return kSignatures;
}

bool VXImageCodec_LibPNG::Load(VXImage* image, const std::string& path,
                               VXImageProgressCallback callback, void* user, int flags)
{
  if ((flags & velor::vxcodec::kLoadThumbnail) != 0)
    return LoadThumbnail(image, path);
  if (image == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  return PngReadFile(image, file.get(), callback, user);
}

bool VXImageCodec_LibPNG::Save(VXBuffer2D* buffer, const std::string& path,
                               VXImageProgressCallback callback, void* user, int flags)
{
  if (buffer == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "wb"));
  if (!file)
    return false;
  const bool ok = PngWriteFile(buffer, file.get(), callback, user, flags);
  // A failed close loses buffered bytes, so it fails the save.
  return std::fclose(file.release()) == 0 && ok;
}

bool VXImageCodec_LibPNG::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                   int /*flags*/)
{
  if (description == nullptr || path.empty())
    return false;
  ResetImageFileInfo(description);
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  if (!PngReadHeader(file.get(), &width, &height, &bitDepth, &colorType))
    return false;
  uint32_t channels = 0;
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    channels = 1;
  else if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE)
    channels = 3;
  else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
    channels = 4;
  *description = VXBuffer2DInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), channels,
                                static_cast<uint32_t>(bitDepth), true);
  return true;
}
