/*
 * Works out how many strips or tiles a TIFF's first directory asks for and compares that with the
 * file's length. Bytes come through one bounds-checked reader interface, backed either by a
 * caller's memory block or by a file descriptor. ImpliedStrips walks header, entry count and
 * entries, gathers the layout fields over their defaults, and turns them into a count with
 * arithmetic that saturates instead of wrapping. Each FileCanHold overload ends in that count, and
 * a count of 0 passes, so bytes that are not understood here go on to libtiff.
 */
#include "foundations/vxcodec/tiff/TiffStripTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <tiff.h>

#include "foundations/core/ByteOrder.h"

namespace velor::vxcodec {

namespace {

using velor::core::Endian;

// Borrows the block without copying it, so the caller's bytes must outlive this object. A null
// pointer counts as an empty block, whatever size came with it.
class MemorySource : public TiffStripTable::Source
{
public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const override
  {
    // Subtracting after the offset check avoids offset + count, which could wrap for a huge offset
    // taken from the file. With size 10 and offset 8, two bytes pass and four are refused.
    if (offset > size_ || count > size_ - offset)
      return false;
    std::memcpy(buffer, data_ + offset, count);
    return true;
  }

private:
  const uint8_t* data_;
  uint64_t size_;
};

// Owns its descriptor from construction to destruction. If the open or fstat fails, size_ stays 0
// and ReadAt refuses any non-empty read.
class FileSource : public TiffStripTable::Source
{
public:
  explicit FileSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
  {
    struct stat status
    {
    };
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && status.st_size > 0)
      size_ = static_cast<uint64_t>(status.st_size);
  }
  ~FileSource() override
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool Opened() const { return fd_ >= 0; }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const override
  {
    if (offset > size_ || count > size_ - offset)
      return false;
    auto* at = static_cast<uint8_t*>(buffer);
    // pread may deliver fewer bytes than asked for, so the loop goes on until count is used up. A
    // result of 0 means the file ended earlier than the size taken at opening, and the read fails
    // as a whole.
    while (count > 0) {
      const ssize_t got = ::pread(fd_, at, count, static_cast<off_t>(offset));
      if (got <= 0)
        return false;
      at += got;
      offset += static_cast<uint64_t>(got);
      count -= static_cast<size_t>(got);
    }
    return true;
  }

private:
  int fd_;
  uint64_t size_ = 0;
};

// The fields of the first directory that decide the strip layout, as libtiff takes them: the
// first of duplicate entries counts (libtiff ignores the later ones), whatever its type.
struct Layout
{
  // These values index kTags, value and seen alike, so a new field needs its place in the same
  // order in each of them, before Count.
  enum Field
  {
    Width,
    Length,
    Samples,
    Planar,
    RowsPerStrip,
    TileWidth,
    TileLength,
    ImageDepth,
    TileDepth,
    Count
  };
  static constexpr uint16_t kTags[Count] = {
      TIFFTAG_IMAGEWIDTH,   TIFFTAG_IMAGELENGTH,  TIFFTAG_SAMPLESPERPIXEL,
      TIFFTAG_PLANARCONFIG, TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILEWIDTH,
      TIFFTAG_TILELENGTH,   TIFFTAG_IMAGEDEPTH,   TIFFTAG_TILEDEPTH};
  // Defaults for absent or unreadable fields: one sample, one plane, and a strip height so large
  // that the whole image is one strip. Width and length start at 0, which ImpliedStrips takes as
  // no usable size.
  uint64_t value[Count] = {0, 0, 1, PLANARCONFIG_CONTIG, UINT32_MAX, 0, 0, 1, 1};
  bool seen[Count] = {};
};

// The value of a one-count entry in every integer type libtiff converts for these fields (byte,
// short, long, IFD and their 64-bit and signed forms; an 8-byte value of a classic TIFF lies at
// its offset). False for other types, counts and negative values: libtiff refuses the directory
// for those, so no table is built from them.
bool ReadEntryNumber(const TiffStripTable::Source& source, const uint8_t* entry, bool big,
                     Endian order, uint64_t& number)
{
  // An entry holds tag, type, count and value in that order. The classic form has a 4-byte count
  // at 4 and its value at 8; the big form has an 8-byte count at 4 and its value at 12.
  const uint16_t type = velor::core::Load<uint16_t>(entry + 2, order);
  const uint64_t count = big ? velor::core::Load<uint64_t>(entry + 4, order)
                             : velor::core::Load<uint32_t>(entry + 4, order);
  const uint8_t* value = entry + (big ? 12 : 8);
  if (count != 1)
    return false;
  switch (type) {
  case TIFF_BYTE:
    number = value[0];
    return true;
  case TIFF_SBYTE:
    // number is written even when the sign test then fails, so callers must ignore it on false.
    // Byte 0x7F gives 127, while 0x80 would be -128 and is refused.
    number = value[0];
    return value[0] < 0x80;
  case TIFF_SHORT:
  case TIFF_SSHORT:
    number = velor::core::Load<uint16_t>(value, order);
    return type == TIFF_SHORT || number < 0x8000;
  case TIFF_LONG:
  case TIFF_IFD:
  case TIFF_SLONG:
    number = velor::core::Load<uint32_t>(value, order);
    return type != TIFF_SLONG || number < 0x80000000u;
  case TIFF_LONG8:
  case TIFF_IFD8:
  case TIFF_SLONG8: {
    uint8_t wide[8];
    if (big)
      std::memcpy(wide, value, 8);
    else if (!source.ReadAt(velor::core::Load<uint32_t>(value, order), wide, 8))
      return false;
    number = velor::core::Load<uint64_t>(wide, order);
    return type != TIFF_SLONG8 || number < (uint64_t{1} << 63);
  }
  default:
    return false;
  }
}

// Rounds up without forming value + by - 1, which could wrap: 100 by 8 gives 12 + 1 = 13. The
// divisor must not be zero; callers rule that out first.
uint64_t DivideUp(uint64_t value, uint64_t by)
{
  return value / by + (value % by != 0 ? 1 : 0);
}

// Sticks at UINT64_MAX on overflow, so an enormous layout cannot wrap round to a small count that
// would pass the size check. Testing a first also avoids dividing by zero.
uint64_t SaturatedProduct(uint64_t a, uint64_t b)
{
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

} // namespace

uint64_t TiffStripTable::ImpliedStrips(const Source& source)
{
  uint8_t header[16];
  // Eight bytes are a whole classic header; the 16 bytes of the big form are read only once the
  // magic number calls for them.
  if (!source.ReadAt(0, header, 8))
    return 0;
  Endian order = Endian::Little;
  if (header[0] == 'I' && header[1] == 'I')
    order = Endian::Little;
  else if (header[0] == 'M' && header[1] == 'M')
    order = Endian::Big;
  else
    return 0;
  const uint16_t magic = velor::core::Load<uint16_t>(header + 2, order);
  const bool big = magic == 43;
  if (magic != 42 && !big)
    return 0;
  uint64_t directory = 0;
  if (big) {
    if (!source.ReadAt(0, header, 16))
      return 0;
    directory = velor::core::Load<uint64_t>(header + 8, order);
  } else {
    directory = velor::core::Load<uint32_t>(header + 4, order);
  }
  const size_t countBytes = big ? 8 : 2;
  const size_t entryBytes = big ? 20 : 12;
  uint8_t countField[8];
  if (!source.ReadAt(directory, countField, countBytes))
    return 0;
  // The read above succeeded, so first is at most the file size and the subtraction for room
  // cannot go below zero.
  const uint64_t first = directory + countBytes;
  const uint64_t stated = big ? velor::core::Load<uint64_t>(countField, order)
                              : velor::core::Load<uint16_t>(countField, order);
  // Only the entries the file holds are read.
  const uint64_t room = (source.Size() - first) / entryBytes;
  const uint64_t entries = stated < room ? stated : room;
  Layout layout;
  for (uint64_t i = 0; i < entries; ++i) {
    uint8_t entry[20];
    if (!source.ReadAt(first + i * entryBytes, entry, entryBytes))
      break;
    const uint16_t tag = velor::core::Load<uint16_t>(entry, order);
    for (int f = 0; f < Layout::Count; ++f) {
      if (Layout::kTags[f] != tag || layout.seen[f])
        continue;
      // Marked before the value is read, so an unreadable first entry keeps the default and a
      // later duplicate cannot replace it.
      layout.seen[f] = true;
      uint64_t number = 0;
      if (ReadEntryNumber(source, entry, big, order, number))
        layout.value[f] = number;
    }
  }
  const uint64_t width = layout.value[Layout::Width];
  const uint64_t length = layout.value[Layout::Length];
  if (width == 0 || length == 0)
    return 0;
  const uint64_t planes =
      layout.value[Layout::Planar] == PLANARCONFIG_SEPARATE ? layout.value[Layout::Samples] : 1;
  const uint64_t tileWidth = layout.value[Layout::TileWidth];
  const uint64_t tileLength = layout.value[Layout::TileLength];
  uint64_t perPlane = 0;
  // Both tile sides must be nonzero, or the strip rule applies. A 100 x 50 image with 16 x 16
  // tiles and one layer gives 7 * 4 = 28.
  if (tileWidth != 0 && tileLength != 0) {
    // Tiles also stack in depth (one layer without the depth fields).
    const uint64_t tileDepth = layout.value[Layout::TileDepth];
    perPlane = SaturatedProduct(
        SaturatedProduct(DivideUp(width, tileWidth), DivideUp(length, tileLength)),
        DivideUp(layout.value[Layout::ImageDepth], tileDepth == 0 ? 1 : tileDepth));
  } else {
    const uint64_t rowsPerStrip = layout.value[Layout::RowsPerStrip];
    // Capping at the image length turns the huge default into a single strip. Length 100 with 8
    // rows per strip gives 13, and three separate planes make that 39.
    const uint64_t rows = rowsPerStrip < length ? rowsPerStrip : length;
    perPlane = rows == 0 ? 1 : DivideUp(length, rows);
  }
  return SaturatedProduct(perPlane, planes == 0 ? 1 : planes);
}

bool TiffStripTable::FileCanHold(const Source& source)
{
  const uint64_t strips = ImpliedStrips(source);
  // Dividing the file size, not multiplying the strips, keeps a saturated count from overflowing:
  // 1000 bytes allow at most 250 strips.
  return strips <= source.Size() / kBytesPerStrip;
}

bool TiffStripTable::FileCanHold(const uint8_t* data, size_t size)
{
  return FileCanHold(MemorySource(data, size));
}

bool TiffStripTable::FileCanHold(const std::string& path)
{
  const FileSource source(path);
  // A file that cannot be opened here is left to libtiff to report.
  return !source.Opened() || FileCanHold(source);
}

} // namespace velor::vxcodec
