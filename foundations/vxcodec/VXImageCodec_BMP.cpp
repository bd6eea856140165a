/*
 * Reads, writes, describes and makes thumbnails of Windows bitmap files. BmpReader tests the
 * headers and the file's length, allocates three planes, reads a palette or colour masks and then
 * decodes the rows. Palettes and masks are read from where the headers left the file position, so
 * they must come before the row readers, which seek. An image whose palette is plain grey is
 * allocated again with one plane before pixels are stored. BmpWriteFile produces uncompressed
 * files, bottom row first, with 8-bit grey or 24-bit colour pixels.
 */
#include "foundations/vxcodec/VXImageCodec_BMP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/Utf8FileOpen.h"

using namespace velor::vxcodec;
using namespace velor::imaging;

namespace {

const uint32_t kFileHeaderSize = 14;
const uint32_t kInfoHeaderSize = 40;

// Every number of a bitmap file is little-endian.
using velor::core::LoadLittle;
using velor::core::StoreLittle;

struct BmpHeader
{
  uint32_t dataOffset = 0;
  int32_t width = 0;
  int32_t height = 0; // absolute
  // Set when the stored height is negative: the file then holds its top row first.
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  // Zero stands for a full palette.
  uint32_t colorsUsed = 0;
};

bool ReadBytes(FILE* file, void* buffer, size_t count)
{
  return std::fread(buffer, 1, count, file) == count;
}

// Reads and tests the file and information headers.
bool ReadHeaders(FILE* file, BmpHeader& header)
{
  // One buffer takes both headers, but the second is read only once the first has passed its
  // tests.
  uint8_t bytes[kFileHeaderSize + kInfoHeaderSize];
  if (!ReadBytes(file, bytes, kFileHeaderSize))
    return false;
  if (bytes[0] != 'B' || bytes[1] != 'M')
    return false;
  header.dataOffset = LoadLittle<uint32_t>(bytes + 10);
  if (header.dataOffset == 0)
    return false;
  uint8_t* info = bytes + kFileHeaderSize;
  if (!ReadBytes(file, info, kInfoHeaderSize))
    return false;
  // Only the 40-byte information header is accepted; the palette or masks are expected directly
  // behind it.
  if (LoadLittle<uint32_t>(info) != kInfoHeaderSize)
    return false;
  const auto width = static_cast<int32_t>(LoadLittle<uint32_t>(info + 4));
  const auto height = static_cast<int32_t>(LoadLittle<uint32_t>(info + 8));
  // The most negative height has no positive twin.
  if (width <= 0 || height == 0 || height == INT32_MIN || LoadLittle<uint16_t>(info + 12) != 1)
    return false;
  header.width = width;
  header.topDown = height < 0;
  // A stored height of -480 becomes 480 rows with topDown set.
  header.height = height < 0 ? -height : height;
  header.bitCount = LoadLittle<uint16_t>(info + 14);
  header.compression = LoadLittle<uint32_t>(info + 16);
  header.colorsUsed = LoadLittle<uint32_t>(info + 32);
  return true;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
uint8_t MaskedChannel(uint32_t value, uint32_t mask)
{
  // An empty mask has no set bit for the loop below to stop at.
  if (mask == 0)
    return 0;
  int shift = 0;
  // For mask 0x03E0 the shift is 5 and the run of ones is 5 long. A full channel of 31 then
  // becomes 31 << 3 = 248, the low bits being filled with zeros.
  while (((mask >> shift) & 1u) == 0)
    ++shift;
  int ones = 0;
  // The bound of 32 keeps the shift defined for masks that reach the top bit.
  while (shift + ones < 32 && ((mask >> (shift + ones)) & 1u) != 0)
    ++ones;
  const uint32_t channel = (value & mask) >> shift;
  // Masks wider than 8 bits keep their top 8 bits.
  return static_cast<uint8_t>(ones <= 8 ? channel << (8 - ones) : channel >> (ones - 8));
}

class BmpReader
{
public:
  BmpReader(VXImage* image, FILE* file, VXImageProgressCallback callback, void* user)
      : image_(image), file_(file), callback_(callback), user_(user)
  {
  }

  bool Read()
  {
    if (!ReadHeaders(file_, header_))
      return false;
    width_ = header_.width;
    height_ = header_.height;
    // The layout is tested before anything is allocated for the size the header claims.
    if (!KnownLayout() || !ImageFitsOneBlock(width_, height_, 3, 1) || !HoldsAllRows())
      return false;
    // Three planes are allocated before the palette is known; the palette readers replace them
    // through MakeGrey when one is enough.
    if (!image_->Allocate(width_, height_, 3, 8, 0))
      return false;
    switch (header_.bitCount) {
    case 1:
      return ReadOneBit();
    case 4:
      return ReadIndexed(4, 16);
    case 8:
      return ReadIndexed(8, 256);
    case 16:
      // These 5-5-5 masks apply unless the file brings its own.
      return ReadDirect(2, 0x7C00, 0x03E0, 0x001F);
    case 24:
      // The masks go unused here, as three-byte pixels are copied byte by byte.
      return ReadDirect(3, 0, 0, 0);
    default:
      // KnownLayout has let through only 32 bits at this point. The default masks ignore the top
      // byte.
      return ReadDirect(4, 0xFF0000, 0xFF00, 0xFF);
    }
  }

private:
  // Tells PutIndex where a palette entry goes: Colour fills three planes, the grey kinds only
  // plane 0. It must agree with the number of planes allocated.
  enum class Kind
  {
    Grey,
    GreyInverted,
    Colour
  };

  // The bit counts this reader knows, each with the compressions it may carry.
  bool KnownLayout() const
  {
    // The codes are 0 for uncompressed, 1 for RLE8, 2 for RLE4 and 3 for bit fields.
    const uint32_t compression = header_.compression;
    switch (header_.bitCount) {
    case 1:
    case 24:
      return compression == 0;
    case 4:
      return compression == 0 || compression == 2;
    case 8:
      return compression == 0 || compression == 1;
    case 16:
    case 32:
      return compression == 0 || compression == 3;
    default:
      return false;
    }
  }

  // A callback that returns false cancels the read; without a callback the read goes on.
  bool Progress(int32_t row) { return callback_ == nullptr || callback_(image_, row, user_); }

  bool ReadPalette(uint32_t count)
  {
    // The table has 256 entries even when the file gives fewer, so an index past the file's count
    // finds black instead of reading outside.
    palette_.assign(256, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    if (!ReadBytes(file_, bytes.data(), bytes.size()))
      return false;
    // The fourth byte of an entry is reserved; writers do not all leave it zero.
    for (uint32_t i = 0; i < count; ++i)
      palette_[i] = LoadLittle<uint32_t>(bytes.data() + 4 * i) & 0xFFFFFFu;
    return true;
  }

  // Replaces the three planes, so it has to run before pixels are stored or plane pointers are
  // kept.
  bool MakeGrey() { return image_->Allocate(width_, height_, 1, 8, 0); }

  void PutIndex(int32_t y, int32_t x, uint32_t index)
  {
    // Entries have the form 0xRRGGBB, because the file stores blue first and they are loaded as
    // little-endian numbers.
    const uint32_t entry = palette_[index & 0xFF];
    const int64_t offset = static_cast<int64_t>(y) * image_->GetStride() + x;
    if (kind_ == Kind::Colour) {
      image_->GetPlanePtr(0)[offset] = static_cast<uint8_t>(entry >> 16);
      image_->GetPlanePtr(1)[offset] = static_cast<uint8_t>(entry >> 8);
      image_->GetPlanePtr(2)[offset] = static_cast<uint8_t>(entry);
    } else if (kind_ == Kind::GreyInverted) {
      image_->GetPlanePtr(0)[offset] = static_cast<uint8_t>(~entry);
    } else {
      image_->GetPlanePtr(0)[offset] = static_cast<uint8_t>(entry);
    }
  }

  // An uncompressed bitmap whose file is too short for its rows would fail at the first short
  // read; refusing it before the image is allocated keeps a few lying header bytes from
  // claiming gigabytes. A compressed one is held to what its codes can paint: a two-byte run
  // paints at most 255 pixels.
  bool HoldsAllRows() const
  {
    // Asks for the size through the open file, which leaves the read position behind the headers
    // for the palette or masks.
    struct stat status;
    if (fstat(fileno(file_), &status) != 0)
      return false;
    if (header_.compression == 1 || header_.compression == 2) {
      // The bound rounds 255 pixels for two bytes up to 128 for each byte. With 1000 bytes of
      // data, up to 1002 * 128 = 128256 pixels are accepted.
      const int64_t available = status.st_size - static_cast<int64_t>(header_.dataOffset);
      constexpr int64_t kRlePixelsPerByte = 128;
      return available > 0 &&
             static_cast<int64_t>(width_) * height_ <= (available + 2) * kRlePixelsPerByte;
    }
    const int64_t pixelBits = static_cast<int64_t>(width_) * header_.bitCount;
    // A 24-bit row of 5 pixels has 120 bits, which is 15 bytes, stored as 16.
    const int64_t stored = StoredRowBytes((pixelBits + 7) / 8);
    return header_.dataOffset + stored * height_ <= status.st_size;
  }

  // Stored rows are padded to a multiple of 4 bytes: 5 becomes 8 and 8 stays 8.
  int64_t StoredRowBytes(int64_t pixelBytes) const { return (pixelBytes + 3) & ~int64_t{3}; }

  // Reads the stored rows top row first; `decode` turns one stored row into image row y.
  template <class Decode>
  bool ReadRows(int64_t rowBytes, Decode decode)
  {
    const int64_t stored = StoredRowBytes(rowBytes);
    // The same buffer is refilled for each row, so decode must not keep the pointer it gets.
    std::vector<uint8_t> row(static_cast<size_t>(stored));
    for (int32_t y = 0; y < height_; ++y) {
      if (!Progress(y))
        return false;
      // A top-down file is positioned once and then read straight through. A bottom-up file needs
      // a seek for each row: with height 3, image row 0 is file row 2.
      if (!header_.topDown || y == 0) {
        const int64_t fileRow = header_.topDown ? 0 : height_ - 1 - y;
        const int64_t position = header_.dataOffset + stored * fileRow;
        // fseek takes a long, which has only 32 bits on some platforms, so larger positions are
        // refused before the cast.
        if (position > 0x7FFFFFFFll ||
            std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0)
          return false;
      }
      if (!ReadBytes(file_, row.data(), row.size()))
        return false;
      decode(y, row.data());
    }
    return true;
  }

  bool ReadOneBit()
  {
    // Two entries are read whatever colorsUsed says.
    if (!ReadPalette(2))
      return false;
    const uint32_t first = palette_[0];
    const uint32_t second = palette_[1];
    // A pure black and white pair, in either order, needs one plane; another pair keeps all three.
    if (first == 0x000000 && second == 0xFFFFFF)
      kind_ = Kind::Grey;
    else if (first == 0xFFFFFF && second == 0x000000)
      kind_ = Kind::GreyInverted;
    else
      kind_ = Kind::Colour;
    if (kind_ != Kind::Colour && !MakeGrey())
      return false;
    return ReadRows((static_cast<int64_t>(width_) + 7) / 8, [this](int32_t y, const uint8_t* in) {
      // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 5 of byte 1.
      for (int32_t x = 0; x < width_; ++x)
        PutIndex(y, x, (in[x / 8] >> (7 - x % 8)) & 1u);
    });
  }

  bool ReadIndexed(int bits, uint32_t maxColours)
  {
    // A count of zero or one above the maximum means the maximum, which also keeps ReadPalette
    // inside its 256 entries.
    const uint32_t count = header_.colorsUsed == 0 || header_.colorsUsed > maxColours
                               ? maxColours
                               : header_.colorsUsed;
    if (!ReadPalette(count))
      return false;
    // A grey ramp rises by this step. With 4 bits, index 5 must be 0x555555; with 8 bits, index 5
    // must be 0x050505.
    const uint32_t step = bits == 4 ? 0x111111u : 0x010101u;
    bool grey = true;
    // Only the entries the file supplies are compared, so a short palette that follows the ramp is
    // grey as well.
    for (uint32_t i = 0; i < count && grey; ++i)
      grey = palette_[i] == i * step;
    kind_ = grey ? Kind::Grey : Kind::Colour;
    if (grey && !MakeGrey())
      return false;
    // Comes after the palette is read, since ReadRle moves the file position to the pixel data.
    if (header_.compression != 0)
      return ReadRle(bits);
    if (bits == 4) {
      return ReadRows((static_cast<int64_t>(width_) + 1) / 2, [this](int32_t y, const uint8_t* in) {
        // Two pixels share a byte, the left one in the high half: pixels 0 and 1 come from byte 0.
        for (int32_t x = 0; x < width_; ++x)
          PutIndex(y, x, x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0Fu);
      });
    }
    return ReadRows(width_, [this](int32_t y, const uint8_t* in) {
      for (int32_t x = 0; x < width_; ++x)
        PutIndex(y, x, in[x]);
    });
  }

  bool ReadDirect(int pixelBytes, uint32_t red, uint32_t green, uint32_t blue)
  {
    // The three masks lie directly behind the information header, in the order red, green, blue,
    // and replace the defaults passed in.
    if (header_.compression == 3) {
      uint8_t masks[12];
      if (!ReadBytes(file_, masks, sizeof masks))
        return false;
      red = LoadLittle<uint32_t>(masks);
      green = LoadLittle<uint32_t>(masks + 4);
      blue = LoadLittle<uint32_t>(masks + 8);
    }
    const int64_t stride = image_->GetStride();
    // These pointers stay good for all rows because direct colour does not reallocate the image.
    uint8_t* planes[3] = {image_->GetPlanePtr(0), image_->GetPlanePtr(1), image_->GetPlanePtr(2)};
    return ReadRows(static_cast<int64_t>(width_) * pixelBytes, [&](int32_t y, const uint8_t* in) {
      const int64_t row = y * stride;
      for (int32_t x = 0; x < width_; ++x) {
        const uint8_t* p = in + static_cast<int64_t>(x) * pixelBytes;
        if (pixelBytes == 3) {
          // The file stores blue, green, red, while planes 0, 1, 2 are red, green, blue.
          planes[0][row + x] = p[2];
          planes[1][row + x] = p[1];
          planes[2][row + x] = p[0];
          continue;
        }
        const uint32_t v = pixelBytes == 2 ? LoadLittle<uint16_t>(p) : LoadLittle<uint32_t>(p);
        planes[0][row + x] = MaskedChannel(v, red);
        planes[1][row + x] = MaskedChannel(v, green);
        planes[2][row + x] = MaskedChannel(v, blue);
      }
    });
  }

  // Decodes RLE8 (bits 8) or RLE4 (bits 4) codes into an index block in file row order, then maps
  // it to the image. Codes that would reach outside the block are clipped: pixels past a row's
  // end are dropped and a row past the last ends the bitmap.
  bool ReadRle(int bits)
  {
    if (!ImageFitsOneBlock(width_, height_, 1, 1))
      return false;
    std::vector<uint8_t> block;
    try {
      // The block starts as index 0, so pixels that the codes skip take the colour of palette
      // entry 0.
      block.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (std::fseek(file_, static_cast<long>(header_.dataOffset), SEEK_SET) != 0)
      return false;
    int64_t x = 0;
    int64_t y = 0;
    int64_t reportedRow = -1;
    auto put = [&](uint32_t index) {
      // A run does not wrap into the next row. With 4 pixels left in the row, a run of 10 stores 4
      // and drops 6, though x still moves on by 10.
      if (x < width_ && y < height_)
        block[static_cast<size_t>(y * width_ + x)] = static_cast<uint8_t>(index);
      ++x;
    };
    while (y < height_) {
      // RLE8 reports before each code, RLE4 before each output row.
      if (bits == 8 || reportedRow != y) {
        if (!Progress(static_cast<int32_t>(y)))
          return false;
        reportedRow = y;
      }
      uint8_t code[2];
      if (!ReadBytes(file_, code, 2))
        return false;
      // A count followed by a value. In RLE4 the two halves of the value alternate: 05 3A paints
      // 3, A, 3, A, 3.
      if (code[0] > 0) {
        for (int i = 0; i < code[0]; ++i)
          put(bits == 8 ? code[1] : (i % 2 == 0 ? code[1] >> 4 : code[1] & 0x0Fu));
        continue;
      }
      // After a zero byte the second byte is a command: 0 ends the row, 1 ends the bitmap, 2 moves
      // the position, and 3 to 255 give the length of a literal run.
      if (code[1] == 0) {
        x = 0;
        ++y;
      } else if (code[1] == 1) {
        break;
      } else if (code[1] == 2) {
        uint8_t delta[2];
        if (!ReadBytes(file_, delta, 2))
          return false;
        // The move may leave the block; the loop test then ends the bitmap, or put drops the
        // pixels.
        x += delta[0];
        y += delta[1];
      } else {
        const int n = code[1];
        // In RLE4, 5 literal pixels take 3 bytes, stored as 4. The longest RLE8 run, 255, is
        // stored as 256 bytes and just fits the literal buffer.
        const int dataBytes = bits == 8 ? n : (n + 1) / 2;
        uint8_t literal[256];
        // Literal runs end on a 16-bit boundary.
        const int stored = dataBytes + (dataBytes % 2);
        if (!ReadBytes(file_, literal, static_cast<size_t>(stored)))
          return false;
        for (int i = 0; i < n; ++i)
          put(bits == 8 ? literal[i] : (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0Fu));
      }
    }
    // Runs once the codes are finished, also after an early end of the bitmap, and turns file row
    // order into image row order.
    for (int32_t row = 0; row < height_; ++row) {
      const int32_t fileRow = header_.topDown ? row : height_ - 1 - row;
      const uint8_t* in = block.data() + static_cast<size_t>(fileRow) * width_;
      for (int32_t column = 0; column < width_; ++column)
        PutIndex(row, column, in[column]);
    }
    return true;
  }

  VXImage* image_;
  // Borrowed: BmpReadFile opens the file and its UniqueFile closes it.
  FILE* file_;
  VXImageProgressCallback callback_;
  void* user_;
  BmpHeader header_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Kind kind_ = Kind::Colour;
  std::vector<uint32_t> palette_;
};

bool BmpReadFile(VXImage* image, const std::string& path, VXImageProgressCallback callback,
                 void* user)
{
  if (image == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  return BmpReader(image, file.get(), callback, user).Read();
}

bool BmpWriteFile(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
                  void* user, int flags)
{
  if (buffer == nullptr || path.empty())
    return false;
  const uint32_t channels = buffer->GetChannels();
  const uint32_t container = buffer->GetContainerBits();
  if ((channels != 1 && channels != 3) || (container != 8 && container != 16))
    return false;
  const int32_t width = buffer->GetWidth();
  const int32_t height = buffer->GetHeight();
  if (width <= 0 || height <= 0)
    return false;
  const int64_t pixelBytes = static_cast<int64_t>(channels) * width;
  // The bytes needed to reach a multiple of 4: a 15-byte row gets 1, a 16-byte row none.
  const int64_t pad = (-pixelBytes) & 3;
  const int64_t fileSize =
      static_cast<int64_t>(height) * (pixelBytes + pad) + 54 + (channels == 1 ? 1024 : 0);
  // The header's size field has 32 bits. A colour image 5 wide and 2 high comes to 2 * 16 + 54 =
  // 86 bytes.
  if (fileSize > 0xFFFFFFFFll)
    return false;
  // Opening for writing empties an existing file, so it waits until the buffer has passed the
  // tests above.
  UniqueFile file(FileOpenUtf8(path, "wb"));
  if (!file)
    return false;

  // Fields not set below stay zero, among them the compression and the colour count, which stands
  // for a full palette.
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  StoreLittle<uint32_t>(header + 2, static_cast<uint32_t>(fileSize));
  // Pixels follow the 54 header bytes and, for grey, the 1024 palette bytes.
  StoreLittle<uint32_t>(header + 10, channels == 1 ? 1078 : 54);
  StoreLittle<uint32_t>(header + 14, kInfoHeaderSize);
  StoreLittle<uint32_t>(header + 18, static_cast<uint32_t>(width));
  // A positive height announces bottom-up rows, so it must agree with the row order of the loop
  // below.
  StoreLittle<uint32_t>(header + 22, static_cast<uint32_t>(height));
  StoreLittle<uint16_t>(header + 26, 1);
  StoreLittle<uint16_t>(header + 28, static_cast<uint16_t>(8 * channels));
  StoreLittle<uint32_t>(header + 38, 9200);
  StoreLittle<uint32_t>(header + 42, 9200);
  bool ok = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
  if (channels == 1) {
    uint8_t palette[1024];
    for (uint32_t i = 0; i < 256; ++i) {
      // This is the ramp that ReadIndexed recognises, so a saved grey image loads back with one
      // plane.
      palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
      palette[4 * i + 3] = 0;
    }
    ok = ok && std::fwrite(palette, 1, sizeof palette, file.get()) == sizeof palette;
  }

  // A 12-bit sample in a 16-bit container is shifted by 4 with the flag and by 8 without it.
  const int shift = (flags & velor::vxcodec::kScaleBySignificantBits) != 0
                        ? static_cast<int>(buffer->GetBits()) - 8
                        : static_cast<int>(container) - 8;
  // The padding at the end stays zero throughout, as the loops below write only the pixel bytes.
  std::vector<uint8_t> row(static_cast<size_t>(pixelBytes + pad), 0);
  for (int32_t m = 0; m < height && ok; ++m) {
    // The callback gets the count of rows written so far, not the image row, and can cancel by
    // returning false.
    if (callback != nullptr && !callback(buffer, m, user))
      return false;
    // With height 3 the rows go out as 2, 1, 0.
    const int32_t y = height - 1 - m;
    for (uint32_t c = 0; c < channels; ++c) {
      // Blue, green, red from planes 2, 1, 0.
      const uint8_t* plane = buffer->GetPlanePtr(channels == 3 ? 2 - c : 0);
      if (plane == nullptr)
        return false;
      // The stride counts bytes, so it is added before the pointer is read as 16-bit words.
      plane += static_cast<int64_t>(y) * buffer->GetStride();
      for (int32_t x = 0; x < width; ++x) {
        const int32_t sample =
            container == 8 ? plane[x] : reinterpret_cast<const uint16_t*>(plane)[x];
        row[static_cast<size_t>(x) * channels + c] =
            static_cast<uint8_t>(ShiftSample(sample, shift));
      }
    }
    ok = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
  }
  // Flushing brings out write errors that buffering has held back, such as a full disk.
  if (!ok || std::fflush(file.get()) != 0)
    return false;
  // The length written must equal the size announced in the header. Releasing the handle lets the
  // result of closing be tested and keeps UniqueFile from closing it twice.
  return std::ftell(file.get()) == fileSize && std::fclose(file.release()) == 0;
}

} // namespace

const char* const* VXImageCodec_BMP::Extensions() const
{
  static const char* const kExtensions[] = {"bmp", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_BMP::Signatures() const
{
  // The letters "BM" in ASCII, the same two bytes ReadHeaders asks for.
  static const uint8_t kBytes[] = {0x42, 0x4D};
  static const VXImageCodecSignature kSignature = {0, 2, kBytes};
  static const VXImageCodecSignature* const kSignatures[] = {&kSignature, nullptr};
  return kSignatures;
}

bool VXImageCodec_BMP::Load(VXImage* image, const std::string& path,
                            VXImageProgressCallback callback, void* user, int flags)
{
  // The thumbnail route takes no callback, so it runs without progress or cancelling.
  if ((flags & velor::vxcodec::kLoadThumbnail) != 0)
    return LoadThumbnail(image, path);
  return BmpReadFile(image, path, callback, user);
}

bool VXImageCodec_BMP::Save(VXBuffer2D* buffer, const std::string& path,
                            VXImageProgressCallback callback, void* user, int flags)
{
  return BmpWriteFile(buffer, path, callback, user, flags);
}

bool VXImageCodec_BMP::ReadInfo(VXBuffer2DInfo* description, const std::string& path, int /*flags*/)
{
  if (description == nullptr)
    return false;
  // Reset ahead of the remaining tests, so a failed call still leaves a defined description.
  ResetImageFileInfo(description);
  if (path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  BmpHeader header;
  if (!file || !ReadHeaders(file.get(), header))
    return false;
  // The palette is not examined, so grey bitmaps are described as RGB.
  *description = VXBuffer2DInfo(header.width, header.height, 3, 8, true);
  return true;
}

bool VXImageCodec_BMP::LoadThumbnail(VXImage* image, const std::string& path)
{
  if (image == nullptr)
    return false;
  // The thumbnail is sampled from the fully decoded bitmap, so it costs as much time and memory as
  // a normal load.
  VXImage whole;
  if (!BmpReadFile(&whole, path, nullptr, nullptr))
    return false;
  const int32_t width = whole.GetWidth();
  const int32_t height = whole.GetHeight();
  // For 1920 x 1080 the step is 16 and the result 120 x 67. Images under 240 on the longer side
  // keep their full size.
  const int32_t step = std::max(1, std::max(width, height) / 120);
  const uint32_t channels = whole.GetChannels();
  if (!image->Allocate(width / step, height / step, channels, 8, 0))
    return false;
  for (uint32_t c = 0; c < channels; ++c) {
    for (int32_t r = 0; r < image->GetHeight(); ++r) {
      // Takes one pixel out of each step x step square without averaging. The sizes were rounded
      // down, so r * step stays inside the source.
      const uint8_t* in = whole.GetPlanePtr(c) + static_cast<int64_t>(r) * step * whole.GetStride();
      uint8_t* out = image->GetPlanePtr(c) + static_cast<int64_t>(r) * image->GetStride();
      for (int32_t x = 0; x < image->GetWidth(); ++x)
        out[x] = in[static_cast<int64_t>(x) * step];
    }
  }
  return true;
}
