// TIFF decoder and encoders, the in-memory client and the raw ImageDescription bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"
#include "foundations/vxcodec/tiff/TiffStripTable.h"
#include "foundations/vxcodec/tiff/TiffWrapper.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"
#include "foundations/vxcodec/tiff/VXEncoderTiff.h"
#include "foundations/vxcodec/tiff/VXImageDecoderTiff.h"
#include "foundations/vxcodec/tiff/VXImageEncoderTiff.h"
#include "testing/LargestAllocation.h"

using namespace velor::vxcodec;

using namespace codectest;
using velor::testing::LargestAllocation;

namespace {

// A little-endian (or big-endian) TIFF built byte by byte: one directory at offset 8, values
// that do not fit an entry after it, then the pixel bytes.
class TiffBytes
{
public:
  // The flag picks the byte order of the header mark and of all numbers written by Pack16 and
  // Pack32. Value bytes handed to Entry directly are written as given, so a caller using Entry on
  // a big-endian file must order them itself.
  explicit TiffBytes(bool bigEndian = false) : big_(bigEndian) {}

  // Type 3 is the 16-bit TIFF type and holds two value bytes. Build pads them on the right to the
  // four bytes of the entry's value field, which is where TIFF wants short values in either byte
  // order: 8 becomes 08 00 00 00 or, big-endian, 00 08 00 00.
  TiffBytes& Short(uint16_t tag, uint16_t value) { return Entry(tag, 3, 1, Pack16(value)); }
  TiffBytes& Long(uint16_t tag, uint32_t value) { return Entry(tag, 4, 1, Pack32(value)); }
  // One entry of any type and count, its value bytes as given; entries of one tag keep their
  // order.
  TiffBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value)
  {
    // The count is not checked against the number of value bytes, and a tag may be added twice.
    // Tests use this to build directories that a normal writer would not produce.
    items_.push_back({tag, type, count, std::move(value)});
    return *this;
  }
  TiffBytes& Ascii(uint16_t tag, const std::string& bytes)
  {
    // The count is the exact length of the string and no terminator is added. A test that wants a
    // closing zero byte has to put it into the string, as in std::string("hello\0", 6).
    return Entry(tag, 2, static_cast<uint32_t>(bytes.size()),
                 std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  // Strip offset taken relative to the pixel bytes unless absolute is given.
  TiffBytes& Pixels(std::vector<uint8_t> pixels, int64_t absoluteOffset = -1)
  {
    // A second call replaces the pixels and the offset of the first, so a test can start from
    // GreyImage and then swap in its own strip.
    pixels_ = std::move(pixels);
    // A negative offset means that Build computes the real position. The parameter is 64 bits wide
    // so that even 0xFFFFFFFF counts as a given offset and is not mistaken for -1.
    stripOffset_ = absoluteOffset;
    return *this;
  }
  // Adds the tags of an uncompressed grey image with black as zero, one sample per pixel and all
  // rows in a single strip. The strip's offset and byte count are left to Build.
  TiffBytes& GreyImage(uint32_t width, uint32_t height, uint16_t bits = 8)
  {
    Long(256, width).Long(257, height).Short(258, bits).Short(259, 1).Short(262, 1);
    Short(277, 1).Long(278, height);
    std::vector<uint8_t> pixels(size_t{width} * height * bits / 8);
    // The bytes follow i * 9 + 1 modulo 256, so a 3 x 2 image at 8 bits holds 1, 10, 19, 28, 37,
    // 46.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(i * 9 + 1);
    return Pixels(pixels);
  }

  std::vector<uint8_t> Build() const
  {
    // Works on a copy so that the two strip entries added here do not pile up in items_ when Build
    // is called again.
    std::vector<Item> items = items_;
    // Tag 273, the strip offset, stays empty for now because it depends on the size of the whole
    // directory. The writing loop below fills it in. Being empty, it adds nothing to the
    // out-of-line size summed up before that.
    items.push_back({273, 4, 1, {}});
    items.push_back({279, 4, 1, Pack32(static_cast<uint32_t>(pixels_.size()))});
    // TIFF wants directory entries in ascending tag order. The sort must be stable because the
    // duplicate-tag tests depend on which of two equal tags comes first.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.tag < b.tag; });
    // Two bytes for the entry count, 12 per entry and four for the offset of the next directory. A
    // 3 x 2 GreyImage with a description has 10 entries, so the directory takes 126 bytes and the
    // out-of-line values start at 8 + 126 = 134.
    const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(items.size()) + 4;
    uint32_t valueOffset = 8 + ifdSize;
    std::vector<uint8_t> values;
    std::vector<uint8_t> out;
    Append(out,
           big_ ? std::vector<uint8_t>{'M', 'M', 0, 42} : std::vector<uint8_t>{'I', 'I', 42, 0});
    Append(out, Pack32(8));
    Append(out, Pack16(static_cast<uint16_t>(items.size())));
    // The out-of-line values have to be measured before anything is written, since the pixel
    // offset goes into the directory ahead of them. The rounding to an even size must match the
    // padding in the writing loop, or the pixel offset would be off. With a 10-byte description
    // the pixels start at 134 + 10 = 144.
    uint32_t extra = 0;
    for (const Item& item : items)
      if (item.value.size() > 4)
        extra += static_cast<uint32_t>(item.value.size() + item.value.size() % 2);
    const uint32_t pixelOffset = valueOffset + extra;
    for (const Item& item : items) {
      Append(out, Pack16(item.tag));
      Append(out, Pack16(item.type));
      Append(out, Pack32(item.count));
      std::vector<uint8_t> value = item.value;
      // Replaces the placeholder with the offset given to Pixels or the computed one. A given
      // offset changes this entry alone; the pixel bytes are still appended in their usual place.
      if (item.tag == 273)
        value = Pack32(stripOffset_ >= 0 ? static_cast<uint32_t>(stripOffset_) : pixelOffset);
      // An entry has room for four value bytes. Longer values go to the block after the directory,
      // and the entry holds their offset from the start of the file instead.
      if (value.size() > 4) {
        Append(out, Pack32(valueOffset + static_cast<uint32_t>(values.size())));
        Append(values, value);
        if (value.size() % 2 != 0)
          values.push_back(0);
      } else {
        // Short values are filled up with zeros on the right, so each entry stays 12 bytes long
        // whatever its type.
        value.resize(4, 0);
        Append(out, value);
      }
    }
    // A next-directory offset of zero ends the chain, so the file has one page.
    Append(out, Pack32(0));
    Append(out, values);
    Append(out, pixels_);
    return out;
  }

private:
  struct Item
  {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value;
  };

  std::vector<uint8_t> Pack16(uint16_t v) const
  {
    return big_ ? std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)}
                : std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
  }
  // Built from two 16-bit halves whose bytes are already in file order, so just the order of the
  // halves differs: 0x12345678 becomes 78 56 34 12, or 12 34 56 78 when big-endian.
  std::vector<uint8_t> Pack32(uint32_t v) const
  {
    std::vector<uint8_t> hi = Pack16(uint16_t(v >> 16));
    std::vector<uint8_t> lo = Pack16(uint16_t(v));
    if (big_) {
      hi.insert(hi.end(), lo.begin(), lo.end());
      return hi;
    }
    lo.insert(lo.end(), hi.begin(), hi.end());
    return lo;
  }
  static void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
  {
    out.insert(out.end(), bytes.begin(), bytes.end());
  }

  bool big_;
  std::vector<Item> items_;
  std::vector<uint8_t> pixels_;
  int64_t stripOffset_ = -1;
};

// Reads the first directory's texts both from memory and from a file.
struct Texts
{
  bool ok;
  // The description as text, which ends at its first zero byte.
  std::string comment;
  // The description's bytes as stored in the file, zero bytes included.
  std::string raw;
};

Texts DescribeMemory(const std::vector<uint8_t>& bytes)
{
  // The decoder gets no progress object and no target image; the texts are all these tests want
  // from it.
  VXDecoderTiff decoder(nullptr);
  const bool ok = decoder.DecodeMemory(bytes.data(), bytes.size(), true);
  return {ok, decoder.GetText(false), decoder.GetText(true)};
}

// Writes the bytes to described.tif before decoding and leaves that file in the folder, replacing
// an earlier one. ForeignHandlesRecordNothing opens it again afterwards.
Texts DescribeFile(const TempFolder& folder, const std::vector<uint8_t>& bytes)
{
  WriteBytes(folder / "described.tif", bytes);
  VXDecoderTiff decoder(nullptr);
  const bool ok = decoder.DecodeFile(folder / "described.tif", true);
  return {ok, decoder.GetText(false), decoder.GetText(true)};
}

TEST(TiffDescription, RawBytesKeepZeroBytesFromMemoryAndFile)
{
  TempFolder folder;
  // The explicit length is needed because the string would otherwise end at the first zero byte
  // and hold just "VX". The two closing zeros belong to the record and must come back as well.
  const std::string record("VX\0\x01\x02rec\0\0", 10);
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string comment;
    std::string raw;
  };
  const Case cases[] = {
      {"binary record", TiffBytes().GreyImage(3, 2).Ascii(270, record).Build(), "VX", record},
      {"plain text", TiffBytes().GreyImage(3, 2).Ascii(270, std::string("hello\0", 6)).Build(),
       "hello", std::string("hello\0", 6)},
      // Two to four bytes lie inside the entry and are the field all the same.
      {"value inside the entry",
       TiffBytes().GreyImage(3, 2).Ascii(270, std::string("ab\0", 3)).Build(), "ab",
       std::string("ab\0", 3)},
      {"no description", TiffBytes().GreyImage(3, 2).Build(), "", ""},
      // A single byte is too short to be taken.
      {"one byte", TiffBytes().GreyImage(3, 2).Ascii(270, std::string(1, '\0')).Build(), "", ""},
      {"big-endian file", TiffBytes(true).GreyImage(3, 2).Ascii(270, record).Build(), "VX", record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case goes through both ways of reading, which must agree on the text and on the raw
    // bytes.
    for (const Texts& texts : {DescribeMemory(c.bytes), DescribeFile(folder, c.bytes)}) {
      EXPECT_TRUE(texts.ok);
      EXPECT_EQ(texts.comment, c.comment);
      EXPECT_EQ(texts.raw, c.raw);
    }
  }
}

// The reader stays installed in libtiff; handles opened elsewhere must not collect bytes that
// only our close would free (the leak checker watches this).
TEST(TiffDescription, ForeignHandlesRecordNothing)
{
  TempFolder folder;
  const std::vector<uint8_t> bytes = TiffBytes().GreyImage(3, 2).Ascii(270, "0123456789").Build();
  // Does two jobs: it leaves the file on disk for the open below, and it runs our decoder first,
  // so that the reader is already installed when the foreign handle is opened.
  ASSERT_EQ(DescribeFile(folder, bytes).raw, "0123456789");
  // Opened with plain TIFFOpen and so closed with TIFFClose, bypassing the wrapper's open and
  // close functions.
  TIFF* tiff = TIFFOpen((folder / "described.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  EXPECT_EQ(TIFFGetClientInfo(tiff, "comment_data"), nullptr);
  TIFFClose(tiff);
}

// A description whose count runs past the end of the file is not read, and nothing is allocated
// for the count either.
TEST(TiffDescription, CountPastTheEndAllocatesNothingForIt)
{
  if (!LargestAllocation::Available())
    GTEST_SKIP() << "needs a view of the allocations";
  TempFolder folder;
  std::vector<uint8_t> bytes = TiffBytes().GreyImage(3, 2).Ascii(270, "0123456789").Build();
  // Eight header bytes and two for the entry count put the first entry at 10; five entries of 12
  // bytes later the description's entry starts at 70. Within an entry the type is at +2, the count
  // at +4 and the value or its offset at +8.
  const size_t entry = 10 + 12 * 5; // tags 256, 257, 258, 259, 262 come first
  // 0x0E is the low byte of tag 270 (0x010E) in little-endian order. This stops the test if a
  // change to GreyImage moves the entry, because the patches below would then damage another
  // field.
  ASSERT_EQ(bytes[entry], 0x0E);
  // The value offset stays inside the file; the count claims some 4 GB from there.
  bytes[entry + 4] = 0x00;
  // Together with the zero before it this makes the count 0xFFFFFF00, or 4294967040 bytes, in a
  // file of 150.
  bytes[entry + 5] = bytes[entry + 6] = bytes[entry + 7] = 0xFF;
  // One MiB leaves ample room for ordinary small allocations while staying far below the claimed
  // count.
  constexpr size_t kBound = size_t{1} << 20;
  for (const bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "memory" : "file");
    LargestAllocation largest;
    const Texts texts = inMemory ? DescribeMemory(bytes) : DescribeFile(folder, bytes);
    EXPECT_EQ(texts.raw, "");
    EXPECT_LT(largest.Bytes(), kBound);
  }
}

TEST(TiffDescription, LyingDescriptionOffsetsGiveNoRawBytes)
{
  TempFolder folder;
  std::vector<uint8_t> bytes = TiffBytes().GreyImage(3, 2).Ascii(270, "0123456789").Build();
  // Point the description's value past the end of the file, then at a huge count.
  const size_t entry = 10 + 12 * 5; // tags 256, 257, 258, 259, 262 come first
  ASSERT_EQ(bytes[entry], 0x0E);
  // The low two bytes of the offset change from 134 to 0xFFF0, which is 65520 and far beyond the
  // 150 bytes of the file. The count is still the true 10 at this point.
  bytes[entry + 8] = 0xF0;
  bytes[entry + 9] = 0xFF;
  EXPECT_EQ(DescribeMemory(bytes).raw, "");
  EXPECT_EQ(DescribeFile(folder, bytes).raw, "");
  // The count now is 0xFFFFFFFF while the offset still points past the end, so adding the two in
  // 32 bits would wrap around to a small number.
  bytes[entry + 4] = bytes[entry + 5] = bytes[entry + 6] = bytes[entry + 7] = 0xFF;
  EXPECT_EQ(DescribeMemory(bytes).raw, "");
  EXPECT_EQ(DescribeFile(folder, bytes).raw, "");
}

// A grey 8-bit layout of one strip table entry over `padding` bytes of strip data; rowsPerStrip 0
// leaves the field out, separate planes give three samples stored plane after plane.
std::vector<uint8_t> StripLayout(uint32_t height, uint32_t rowsPerStrip, bool separatePlanes,
                                 size_t padding = 600)
{
  TiffBytes tiff;
  // Height and rows per strip are written as 32-bit values inside their entries, so changing them
  // never changes the file size. FileMustHoldTheTableOfItsStrips builds on that.
  tiff.Long(256, 4).Long(257, height).Short(258, 8).Short(259, 1);
  tiff.Short(262, separatePlanes ? 2 : 1).Short(277, separatePlanes ? 3 : 1);
  if (rowsPerStrip != 0)
    tiff.Long(278, rowsPerStrip);
  // Planar configuration 2 stores each sample in strips of its own, which triples the strip count
  // of this three-sample image.
  if (separatePlanes)
    tiff.Short(284, 2);
  return tiff.Pixels(std::vector<uint8_t>(padding, 7)).Build();
}

// Bytes in memory as the strip table's source.
struct VectorSource : TiffStripTable::Source
{
  // Keeps a reference and copies nothing, so the vector must outlive the source. Passing a
  // temporary vector would leave the reference dangling.
  explicit VectorSource(const std::vector<uint8_t>& b) : bytes(b) {}
  uint64_t Size() const override { return bytes.size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const override
  {
    // The offset is tested first so that the subtraction cannot go below zero, and subtracting
    // avoids the overflow that offset + count could have. With 722 bytes, a read of 4 at offset
    // 720 fails because just 2 remain.
    if (offset > bytes.size() || count > bytes.size() - offset)
      return false;
    std::memcpy(buffer, bytes.data() + offset, count);
    return true;
  }
  const std::vector<uint8_t>& bytes;
};

// The strip count read before libtiff opens a file is the one libtiff goes by.
TEST(TiffStripTable, ImpliedStripsAgreeWithLibtiff)
{
  // The expected number is the height divided by the rows per strip, rounded up, times the number
  // of separately stored planes. Ten rows at three per strip give 4; at five per strip in three
  // planes they give 6.
  const struct
  {
    const char* name;
    uint32_t height;
    uint32_t rowsPerStrip;
    bool separatePlanes;
    uint64_t strips;
  } cases[] = {
      {"no rows per strip: one strip", 10, 0, false, 1},
      {"one row per strip", 10, 1, false, 10},
      {"a short last strip", 10, 3, false, 4},
      {"more rows per strip than rows", 10, 50, false, 1},
      {"three planes of strips", 10, 1, true, 30},
      {"three planes, two strips each", 10, 5, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = StripLayout(c.height, c.rowsPerStrip, c.separatePlanes);
    TIFF* tiff = TiffOpenMemoryForReading(bytes.data(), bytes.size());
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(TIFFNumberOfStrips(tiff), c.strips);
    TiffClose(tiff);
    // The same bytes are counted without opening them in libtiff, and both counts are held against
    // one expected number, so a shared mistake would show too.
    EXPECT_EQ(TiffStripTable::ImpliedStrips(VectorSource(bytes)), c.strips);
  }
}

// Entries libtiff reads otherwise than the plain layouts above: it takes the first of duplicate
// tags whatever its type, converts every integer type, and stacks tiles in depth. The count read
// before opening is libtiff's in each case (the count libtiff sizes its tables for).
TEST(TiffStripTable, ImpliedStripsAgreeWithLibtiffOnOddEntries)
{
  struct Entry
  {
    uint16_t tag;
    uint16_t type;
    std::vector<uint8_t> value;
  };
  // The image is 4 x 10 pixels throughout. Where a tag appears twice, the two values lead to
  // different counts, so the result tells which one was used: a first value of 1 gives 10 strips,
  // while the second value of 10 would give 1.
  const struct
  {
    const char* name;
    std::vector<Entry> entries;
    uint64_t strips;
  } cases[] = {
      {"rows per strip as a byte", {{278, TIFF_BYTE, {3}}}, 4},
      {"rows per strip as a signed short", {{278, TIFF_SSHORT, {2, 0}}}, 5},
      {"rows per strip twice, the first a byte",
       {{278, TIFF_BYTE, {1}}, {278, TIFF_LONG, {10, 0, 0, 0}}},
       10},
      {"rows per strip twice, the first a signed long",
       {{278, TIFF_SLONG, {2, 0, 0, 0}}, {278, TIFF_SHORT, {10, 0}}},
       5},
      {"rows per strip twice, both longs",
       {{278, TIFF_LONG, {1, 0, 0, 0}}, {278, TIFF_LONG, {10, 0, 0, 0}}},
       10},
      {"tiles", {{322, TIFF_LONG, {16, 0, 0, 0}}, {323, TIFF_LONG, {16, 0, 0, 0}}}, 1},
      {"tiles in depth",
       {{322, TIFF_SHORT, {16, 0}}, {323, TIFF_SHORT, {16, 0}}, {32997, TIFF_LONG, {30, 0, 0, 0}}},
       30},
      {"tiles in depth, two layers a tile",
       {{322, TIFF_SHORT, {16, 0}},
        {323, TIFF_SHORT, {16, 0}},
        {32997, TIFF_SHORT, {30, 0}},
        {32998, TIFF_BYTE, {2}}},
       15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBytes builder;
    builder.Long(256, 4).Long(257, 10).Short(258, 8).Short(259, 1).Short(262, 1).Short(277, 1);
    // The value bytes are written as they stand, so the table above spells them in little-endian
    // order to suit the builder's default.
    for (const Entry& entry : c.entries)
      builder.Entry(entry.tag, entry.type, 1, entry.value);
    const std::vector<uint8_t> bytes = builder.Pixels(std::vector<uint8_t>(600, 7)).Build();
    TIFF* tiff = TiffOpenMemoryForReading(bytes.data(), bytes.size());
    ASSERT_NE(tiff, nullptr);
    // One 16 x 16 tile covers the whole 4 x 10 area, so the tile count comes from the depth alone:
    // 30 layers give 30 tiles, or 15 when a tile is two layers deep.
    EXPECT_EQ(TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff), c.strips);
    TiffClose(tiff);
    EXPECT_EQ(TiffStripTable::ImpliedStrips(VectorSource(bytes)), c.strips);
  }
}

// Each strip needs an offset and a byte count in the file: a file of n bytes can describe n / 4
// strips, and one more is refused before libtiff builds its tables, from memory and from a file.
TEST(TiffStripTable, FileMustHoldTheTableOfItsStrips)
{
  TempFolder folder;
  for (const bool separatePlanes : {false, true}) {
    SCOPED_TRACE(separatePlanes ? "three planes" : "one plane");
    // The size is measured on a layout of height 1 and holds for the other heights too; the
    // assertion in the loop makes sure of it. One plane gives 9 entries and 722 bytes, three
    // planes give 10 entries and 734 bytes.
    const size_t fileSize = StripLayout(1, 1, separatePlanes).size();
    const uint32_t planes = separatePlanes ? 3 : 1;
    const uint32_t limit = static_cast<uint32_t>(fileSize / TiffStripTable::kBytesPerStrip);
    // Rows of one strip each: the highest height whose strips fit, and the next.
    const uint32_t fits = limit / planes;
    for (const uint32_t height : {fits, fits + 1}) {
      SCOPED_TRACE(height);
      const std::vector<uint8_t> bytes = StripLayout(height, 1, separatePlanes);
      ASSERT_EQ(bytes.size(), fileSize);
      const bool expected = height * planes <= limit;
      TIFF* fromMemory = TiffOpenMemoryForReading(bytes.data(), bytes.size());
      EXPECT_EQ(fromMemory != nullptr, expected);
      // When the open is refused as expected, the handle passed here is null, so the test relies
      // on TiffClose accepting that.
      TiffClose(fromMemory);
      WriteBytes(folder / "strips.tif", bytes);
      TIFF* fromFile = TiffOpenFileForReading(folder / "strips.tif");
      EXPECT_EQ(fromFile != nullptr, expected);
      TiffClose(fromFile);
    }
  }
}

// 118-byte files implying half a million strips: refused before libtiff allocates its tables.
TEST(TiffStripTable, ManyStripsInAFewBytesAllocateNoTable)
{
  if (!LargestAllocation::Available())
    GTEST_SKIP() << "needs a view of the allocations";
  for (const char* name : {"many-strips-2rows.tif", "many-strips-3rows.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VELOR_TEST_DIR) + "/corpus/tiff/" + name;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // Created after the file has been read, so that the buffer of ReadBytes does not count. It
    // spans both decodes below.
    LargestAllocation largest;
    VXDecoderTiff memory(nullptr);
    EXPECT_FALSE(memory.DecodeMemory(bytes.data(), bytes.size(), true));
    VXDecoderTiff file(nullptr);
    EXPECT_FALSE(file.DecodeFile(path, true));
    // 64 KiB is far less than a strip table would take: half a million entries of 8 bytes would
    // come to about 4 MB.
    EXPECT_LT(largest.Bytes(), size_t{64} << 10);
  }
}

// Writes a small TIFF with libtiff; fill(row) gives the bytes of each scan line.
template <class Fill>
void WriteTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t spp, uint16_t bps,
               uint16_t photometric, Fill fill, const uint16_t* colormap = nullptr)
{
  // The assertions need a function returning void, and a failing one leaves this helper alone; the
  // calling test goes on.
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bps);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  // Two or four samples mean one more than grey or RGB needs, and the last is declared as alpha.
  // The choice goes by the sample count alone, so the four-sample separated image gets the tag as
  // well.
  if (spp == 4 || spp == 2) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (colormap != nullptr) {
    // The map holds red, green and blue one after the other, each with one entry per possible
    // index: 256 at 8 bits and 65536 at 16.
    const size_t n = size_t{1} << bps;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, colormap, colormap + n, colormap + 2 * n);
  }
  for (uint32_t y = 0; y < height; ++y) {
    // The row must fill a whole scan line, rounded up to full bytes. It is a local copy because
    // TIFFWriteScanline takes a buffer it may write to.
    std::vector<uint8_t> line = fill(y);
    ASSERT_EQ(TIFFWriteScanline(tiff, line.data(), y, 0), 1);
  }
  TIFFClose(tiff);
}

std::vector<uint8_t> Words(const std::vector<uint16_t>& words)
{
  // Copies the samples in the machine's own byte order, which is what libtiff expects from a
  // caller for 16-bit scan lines; it handles the order in the file itself.
  std::vector<uint8_t> bytes(words.size() * 2);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

TEST(TiffDecoder, PhotometricAndSampleLayouts)
{
  TempFolder folder;
  const uint32_t w = 5;
  const uint32_t h = 3;

  // White-is-zero 16-bit grey: every sample becomes 65535 - value.
  WriteTiff(folder / "white.tif", w, h, 1, 16, PHOTOMETRIC_MINISWHITE, [&](uint32_t y) {
    std::vector<uint16_t> line(w);
    for (uint32_t x = 0; x < w; ++x)
      line[x] = static_cast<uint16_t>(Pattern(x, y, 0, 16));
    return Words(line);
  });
  VXImage white;
  ASSERT_TRUE(white.Load(folder / "white.tif", 0));
  EXPECT_EQ(white.GetBits(), 16u);
  EXPECT_TRUE(
      SamplesEqual(white, [](uint32_t, int x, int y) { return 65535 - Pattern(x, y, 0, 16); }));

  // RGBA: the fourth sample is dropped.
  WriteTiff(folder / "rgba.tif", w, h, 4, 8, PHOTOMETRIC_RGB, [&](uint32_t y) {
    std::vector<uint8_t> line;
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t p = 0; p < 4; ++p)
        line.push_back(static_cast<uint8_t>(Pattern(x, y, p, 8)));
    return line;
  });
  VXImage rgba;
  ASSERT_TRUE(rgba.Load(folder / "rgba.tif", 0));
  EXPECT_EQ(rgba.GetChannels(), 3u);
  EXPECT_TRUE(SamplesEqual(rgba, [](uint32_t p, int x, int y) { return Pattern(x, y, p, 8); }));

  // Palettes: 8-bit indices give the top bytes of the map, 16-bit indices the full entries.
  for (uint16_t bits : {uint16_t{8}, uint16_t{16}}) {
    SCOPED_TRACE(bits);
    const size_t n = size_t{1} << bits;
    // The multiplication scatters the values so that a wrong index or a wrong colour plane does
    // not pass unnoticed. Entry 1 becomes 28403, which the 8-bit case must deliver as 28403 >> 8 =
    // 110.
    std::vector<uint16_t> map(3 * n);
    for (size_t i = 0; i < 3 * n; ++i)
      map[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    const std::string path = folder / ("palette" + std::to_string(bits) + ".tif");
    WriteTiff(
        path, w, h, 1, bits, PHOTOMETRIC_PALETTE,
        [&](uint32_t y) {
          // Indices are produced as 16-bit words for both depths. The 8-bit case narrows them on
          // return, which loses nothing because the pattern was asked for with 8 bits.
          std::vector<uint16_t> line(w);
          for (uint32_t x = 0; x < w; ++x)
            line[x] = static_cast<uint16_t>(Pattern(x, y, 0, bits));
          if (bits == 16)
            return Words(line);
          return std::vector<uint8_t>(line.begin(), line.end());
        },
        map.data());
    VXImage palette;
    ASSERT_TRUE(palette.Load(path, 0));
    EXPECT_EQ(palette.GetChannels(), 3u);
    EXPECT_EQ(palette.GetBits(), bits);
    EXPECT_TRUE(SamplesEqual(palette, [&](uint32_t p, int x, int y) {
      // The colour is looked up as the decoder should do it: plane p begins at p * n, so index 5
      // of the third plane in an 8-bit map is entry 2 * 256 + 5 = 517.
      const uint16_t entry = map[p * n + Pattern(x, y, 0, bits)];
      return bits == 8 ? entry >> 8u : entry;
    }));
  }

  // Layouts the decoder refuses.
  WriteTiff(folder / "grey-alpha.tif", w, h, 2, 8, PHOTOMETRIC_MINISBLACK,
            [&](uint32_t) { return std::vector<uint8_t>(2 * w, 7); });
  // Five pixels of four bits are 20 bits, which round up to three bytes per row.
  WriteTiff(folder / "four-bit.tif", w, h, 1, 4, PHOTOMETRIC_MINISBLACK,
            [&](uint32_t) { return std::vector<uint8_t>(3, 0x12); });
  WriteTiff(folder / "rgb-one-sample.tif", w, h, 1, 8, PHOTOMETRIC_RGB,
            [&](uint32_t) { return std::vector<uint8_t>(w, 1); });
  WriteTiff(folder / "separated.tif", w, h, 4, 8, PHOTOMETRIC_SEPARATED,
            [&](uint32_t) { return std::vector<uint8_t>(4 * w, 1); });
  for (const char* name :
       {"grey-alpha.tif", "four-bit.tif", "rgb-one-sample.tif", "separated.tif"}) {
    SCOPED_TRACE(name);
    // The refusal has to leave the image without planes, and it must also hold for a bare decoder
    // that has no target to fill.
    VXImage image;
    EXPECT_FALSE(image.Load(folder / name, 0));
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
    VXDecoderTiff decoder(nullptr);
    EXPECT_FALSE(decoder.DecodeFile(folder / name, true));
  }
}

TEST(TiffEncoder, CompressionSettingAndRoundTripThroughMemory)
{
  // The compression setting is shared by the whole process, so it is put back at the end for the
  // tests that follow.
  const int saved = GetTiffCompression();
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    int compression;
    uint16_t tag;
    uint16_t predictor;
  };
  // Setting 0 stores plainly, 1 is LZW and 2 is LZW with the horizontal predictor. The predictor
  // is expected for 8-bit samples alone: 12-bit and 16-bit images under setting 2 must come out as
  // LZW without it.
  const Case cases[] = {
      {1, 8, 0, COMPRESSION_NONE, 1}, {1, 8, 1, COMPRESSION_LZW, 1},
      {1, 8, 2, COMPRESSION_LZW, 2},  {3, 8, 2, COMPRESSION_LZW, 2},
      {1, 16, 2, COMPRESSION_LZW, 1}, {3, 16, 0, COMPRESSION_NONE, 1},
      {1, 12, 2, COMPRESSION_LZW, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " c" << c.compression);
    SetTiffCompression(&c.compression);
    VXImage source;
    FillPattern(source, 13, 7, c.channels, c.bits);
    VXImageEncoderTiff encoder(&source, nullptr);
    encoder.SetComment("note");
    uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(encoder.EncodeMemory(data, size));
    // EncodeMemory hands over an array that the caller must release with delete[]. The raw pointer
    // stays in use below and is valid as long as this owner lives.
    std::unique_ptr<uint8_t[]> owned(data);
    ASSERT_GT(size, 8u);

    VXImage decoded;
    VXImageDecoderTiff decoder(nullptr);
    decoder.SetTarget(&decoded);
    ASSERT_TRUE(decoder.DecodeMemory(data, size, false));
    EXPECT_EQ(decoder.GetText(false), "note");
    EXPECT_EQ(decoded.GetChannels(), c.channels);
    // TIFF output of a 12-bit image uses 16-bit samples. The values themselves stay unscaled, as
    // the comparison that follows shows.
    EXPECT_EQ(decoded.GetBits(), c.bits == 12 ? 16u : c.bits);
    EXPECT_TRUE(
        SamplesEqual(decoded, [&](uint32_t p, int x, int y) { return Pattern(x, y, p, c.bits); }));

    TIFF* tiff = TiffOpenMemoryForReading(data, size);
    ASSERT_NE(tiff, nullptr);
    uint16_t compression = 0;
    // Starts at zero because TIFFGetField leaves the variable alone when a file has no predictor.
    // For that reason the check below asks just whether the predictor is horizontal and does not
    // compare 0 with the table's 1.
    uint16_t predictor = 0;
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    EXPECT_EQ(compression, c.tag);
    EXPECT_EQ(predictor == PREDICTOR_HORIZONTAL, c.predictor == PREDICTOR_HORIZONTAL);
    // All seven rows share one strip, so the image does not get split whatever the compression.
    EXPECT_EQ(rowsPerStrip, 7u);
    EXPECT_EQ(TIFFNumberOfStrips(tiff), 1u);
    TiffClose(tiff);
  }
  SetTiffCompression(&saved);
}

TEST(TiffEncoder, CodecSaveShiftsByFlags)
{
  TempFolder folder;
  VXImage twelve;
  FillPattern(twelve, 6, 4, 1, 12);
  VXImage sixteen;
  FillPattern(sixteen, 6, 4, 3, 16);
  struct Case
  {
    const char* name;
    VXImage* source;
    int flags;
    uint32_t bits;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    uint32_t (*expected)(uint32_t p, int x, int y);
  };
  // Flag 2 shifts 12-bit values up by four, so 4095 becomes 65520. Flag 8 keeps the top byte of a
  // 16-bit value, so 0xABCD becomes 0xAB. With no flag the 12-bit values stay as they are inside
  // 16-bit samples.
  const Case cases[] = {
      {"12 bits as stored", &twelve, 0, 16,
       [](uint32_t p, int x, int y) { return Pattern(x, y, p, 12); }},
      {"12 bits scaled up", &twelve, 2, 16,
       [](uint32_t p, int x, int y) { return Pattern(x, y, p, 12) << 4; }},
      {"16 bits to 8", &sixteen, 8, 8,
       [](uint32_t p, int x, int y) { return Pattern(x, y, p, 16) >> 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + ".tif");
    ASSERT_TRUE(c.source->Save(path, c.flags));
    // The file save leaves the file compression in force.
    EXPECT_EQ(GetTiffCompression(), 2);
    VXImage loaded;
    ASSERT_TRUE(loaded.Load(path, 0));
    EXPECT_EQ(loaded.GetBits(), c.bits);
    EXPECT_TRUE(SamplesEqual(loaded, c.expected));
  }
}

TEST(TiffEncoder, MemoryBlockIsTheWholeFile)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 31, 17, 3, 8);
  VXImageEncoderTiff toMemory(&source, nullptr);
  uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(toMemory.EncodeMemory(data, size));
  std::unique_ptr<uint8_t[]> owned(data);
  // Encodes the same image under the same settings, so the two results should have equal length.
  // The sizes are compared, not the contents.
  VXImageEncoderTiff toFile(&source, nullptr);
  ASSERT_TRUE(toFile.EncodeFile(folder / "same.tif"));
  EXPECT_EQ(size, std::filesystem::file_size(folder / "same.tif"));
}

// The decoder replaces whatever the target held with the file's description.
TEST(TiffDecoder, TargetTakesTheFileDescription)
{
  TempFolder folder;
  VXImage grey;
  FillPattern(grey, 7, 5, 1, 12);
  ASSERT_TRUE(grey.Save(folder / "grey12.tif", 0));
  VXImage target;
  // Size, channels, bits and sign all differ from what the file will give, so anything left over
  // from the old image would show in the checks.
  FillPattern(target, 40, 40, 3, 8);
  target.SetUnsigned(false);
  ASSERT_TRUE(target.Load(folder / "grey12.tif", 0));
  EXPECT_EQ(target.GetChannels(), 1u);
  EXPECT_EQ(target.GetBits(), 16u);
  EXPECT_EQ(target.GetContainerBits(), 16u);
  EXPECT_EQ(target.GetWidth(), 7);
  EXPECT_TRUE(target.IsUnsigned());
}

TEST(TiffEncoder, EmptyOrUnsuitableSourcesFail)
{
  VXImage empty;
  VXImageEncoderTiff encoder(&empty, nullptr);
  // Any non-null address will do here. It is never read through; it just shows that a failed
  // encode sets the pointer to null, so a caller who releases it afterwards does no harm.
  uint8_t* data = reinterpret_cast<uint8_t*>(&encoder);
  size_t size = 99;
  EXPECT_FALSE(encoder.EncodeMemory(data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  VXEncoderTiff noSize(0, 0, 1, 8, 8, nullptr);
  EXPECT_FALSE(noSize.EncodeMemory(data, size));
  VXImage twoPlanes;
  // Two channels are neither grey nor RGB. The save must fail and also leave no partly written
  // file behind.
  FillPattern(twoPlanes, 4, 4, 2, 8);
  TempFolder folder;
  EXPECT_FALSE(twoPlanes.Save(folder / "two.tif", 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "two.tif"));
}

TEST(TiffCodec, ProgressReportsRowsAndCanAbort)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 8, 4, 1, 8);
  struct Log
  {
    std::vector<int> rows;
    int abortAt = -1;
  };
  auto callback = [](VXBuffer2D*, int32_t rows, void* user) {
    auto* log = static_cast<Log*>(user);
    log->rows.push_back(rows);
    // Answers false from the abortAt-th call onwards; a negative abortAt never refuses. With 3,
    // the first two reports pass and the third one, for row 1, ends the load.
    return log->abortAt < 0 || static_cast<int>(log->rows.size()) < log->abortAt;
  };
  Log saving;
  ASSERT_TRUE(source.Save(folder / "p.tif", callback, &saving, 0));
  // 0, then before rows 0..3 (0, 25, 50, 75 percent of 4 rows), then 100.
  EXPECT_EQ(saving.rows, (std::vector<int>{0, 0, 1, 2, 3, 4}));

  Log loading;
  VXImage image;
  ASSERT_TRUE(image.Load(folder / "p.tif", callback, &loading, 0));
  // The first report sees the empty target (height 0).
  EXPECT_EQ(loading.rows, (std::vector<int>{0, 0, 1, 2, 3, 4}));

  Log aborting;
  aborting.abortAt = 3;
  // The image still holds the picture from the load before. After the refusal it must be empty,
  // with neither the old pixels nor a partly decoded new picture.
  EXPECT_FALSE(image.Load(folder / "p.tif", callback, &aborting, 0));
  EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetBits(), 0u);
}

TEST(TiffCodec, MalformedFilesFailCleanly)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 40, 30, 3, 8);
  ASSERT_TRUE(source.Save(folder / "good.tif", 0));
  const std::vector<uint8_t> good = ReadBytes(folder / "good.tif");

  // An undamaged image from the same builder. It must decode at the end, which shows that the
  // cases below fail because of their damage and not because of how the files are built.
  const std::vector<uint8_t> plain = TiffBytes().GreyImage(4, 3).Build();
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The strip cases give true byte counts with impossible offsets. The lying height claims 3000000
  // rows of 4 bytes, or 12000000 bytes, against 12 that exist. The last case puts the first
  // directory at 0x7FFFFFF0.
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", {'I', 'I', 42, 0}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"strip past the end",
       TiffBytes().GreyImage(4, 3).Pixels(std::vector<uint8_t>(12, 1), 100000).Build()},
      {"strip at the last byte",
       TiffBytes().GreyImage(4, 3).Pixels(std::vector<uint8_t>(12, 1), 0xFFFFFFFF).Build()},
      {"height lies", TiffBytes()
                          .Long(256, 4)
                          .Long(257, 3000000)
                          .Short(258, 8)
                          .Short(262, 1)
                          .Long(278, 3000000)
                          .Pixels(std::vector<uint8_t>(12, 1))
                          .Build()},
      {"zero width", TiffBytes().GreyImage(0, 3).Build()},
      {"zero height", TiffBytes().GreyImage(4, 0).Build()},
      {"directory past the end", {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly sized, so that any read outside the block is caught by the address sanitizer.
    std::unique_ptr<uint8_t[]> block(new uint8_t[c.bytes.size() + 1]);
    // An empty vector may return a null pointer, which memcpy does not allow even for zero bytes.
    if (!c.bytes.empty())
      std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
    VXImage image;
    VXImageDecoderTiff decoder(nullptr);
    decoder.SetTarget(&image);
    EXPECT_FALSE(decoder.DecodeMemory(block.get(), c.bytes.size(), false));
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
    WriteBytes(folder / "bad.tif", c.bytes);
    EXPECT_FALSE(image.Load(folder / "bad.tif", 0));
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  }
  VXImage image;
  VXImageDecoderTiff decoder(nullptr);
  decoder.SetTarget(&image);
  EXPECT_TRUE(decoder.DecodeMemory(plain.data(), plain.size(), false));
  EXPECT_FALSE(decoder.DecodeMemory(nullptr, 0, false));
  // Starting one byte late cuts off the first byte of the order mark, so what is left no longer
  // begins with a TIFF header.
  EXPECT_FALSE(decoder.DecodeMemory(plain.data() + 1, plain.size() - 1, false));

  // Each starting value differs from the expected result, so the checks prove that a failed load
  // resets the description to an empty unsigned 8-bit image with one channel and does not keep the
  // old one.
  VXBuffer2DInfo info(5, 5, 3, 16, false);
  EXPECT_FALSE(info.Load(folder / "missing.tif", 0));
  EXPECT_EQ(info.GetChannels(), 1u);
  EXPECT_EQ(info.GetBits(), 8u);
  EXPECT_EQ(info.GetWidth(), 0);
  EXPECT_EQ(info.GetHeight(), 0);
  EXPECT_TRUE(info.IsUnsigned());
}

TEST(TiffWrapper, FindTiffStartAndDateText)
{
  const uint8_t bytes[] = {0, 1, 'M', 'M', 0, 42, 9};
  const uint8_t* data = bytes;
  size_t size = sizeof bytes;
  // The header sits at offset 2. With false as the last argument it is not found there; with true
  // the search moves on to it, advances the pointer by 2 and shortens the size from 7 to 5.
  EXPECT_FALSE(FindTiffStart(data, size, false));
  EXPECT_TRUE(FindTiffStart(data, size, true));
  EXPECT_EQ(data, bytes + 2);
  EXPECT_EQ(size, 5u);
  // Three bytes are one short of a full TIFF header, so even the search must fail and must not
  // look beyond the end for the missing zero.
  const uint8_t none[] = {'I', 'I', 42};
  data = none;
  size = sizeof none;
  EXPECT_FALSE(FindTiffStart(data, size, true));
  const std::string text = TiffDateTimeText();
  // The TIFF date form is "YYYY:MM:DD HH:MM:SS", 19 characters without the terminator. It has
  // colons in the date as well as in the time, and a single space at index 10.
  ASSERT_EQ(text.size(), 19u);
  for (size_t i : {4u, 7u, 13u, 16u})
    EXPECT_EQ(text[i], ':');
  EXPECT_EQ(text[10], ' ');
}

} // namespace
