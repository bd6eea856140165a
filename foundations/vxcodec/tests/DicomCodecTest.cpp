// DICOM image codec and Secondary Capture writer on files built by hand: the start forms, byte
// orders, photometric and sign handling, the bit layouts, icons, and damaged files.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/dicom/DicomImageFile.h"
#include "foundations/vxcodec/dicom/DicomSecondaryCapture.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"
#include "testing/DicomByteBuilder.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

// Most tests assemble a data set in memory element by element, put a preamble and meta group in
// front where the case wants them, write the result to a temporary folder and load it through the
// registry's file functions. The loaded samples are then compared with values worked out
// separately from the bytes. Cases within a test generally reuse one path, so each write must come
// before its own load. Two tests run the other way, checking what the writer produces: whole saved
// files scanned for their tags, and single elements checked byte by byte.
const char kExplicitLittle[] = "1.2.840.10008.1.2.1";
const char kImplicitLittle[] = "1.2.840.10008.1.2";
const char kExplicitBig[] = "1.2.840.10008.1.2.2";

using DataSet = velor::testing::DicomByteBuilder;

// The defaults describe a complete 4 x 3 grey image of 12 unsigned bits in 16-bit words, which
// takes 24 bytes of pixel data. Cases override only what they are about, so changing a default
// changes many cases at once.
struct ImageLayout
{
  uint16_t columns = 4;
  uint16_t rows = 3;
  uint16_t samples = 1;
  uint16_t allocated = 16;
  uint16_t stored = 12;
  uint16_t representation = 0;
  std::string photometric = "MONOCHROME2";
};

// The image pixel module and the pixel data.
void AddImage(DataSet& set, const ImageLayout& layout, const std::vector<uint8_t>& pixels,
              const char* pixelVr = "OW")
{
  // The high bit is derived as stored - 1 (12 stored bits give 11), so a case that needs another
  // high bit has to write its elements itself. The pixel data goes last; the planar configuration
  // is not written here, and a caller that needs it adds it before this call.
  set.Short(0x0028, 0x0002, layout.samples)
      .Text(0x0028, 0x0004, "CS", layout.photometric)
      .Short(0x0028, 0x0010, layout.rows)
      .Short(0x0028, 0x0011, layout.columns)
      .Short(0x0028, 0x0100, layout.allocated)
      .Short(0x0028, 0x0101, layout.stored)
      .Short(0x0028, 0x0102, static_cast<uint16_t>(layout.stored - 1))
      .Short(0x0028, 0x0103, layout.representation)
      .Element(0x7FE0, 0x0010, pixelVr, pixels);
}

using velor::testing::DicomPartTenFile;
using velor::testing::DicomWords;

// Samples come back plane by plane, then row by row, the order in which the expected lists are
// written. A failed load gives an empty list, which equals none of the expected ones, so the
// comparison fails without a separate check.
std::vector<uint32_t> LoadSamples(const std::string& path, VXImage& image)
{
  std::vector<uint32_t> samples;
  if (!LoadImageFile(&image, path, nullptr, nullptr, 0))
    return samples;
  for (uint32_t p = 0; p < image.GetChannels(); ++p)
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        samples.push_back(Sample(image, p, x, y));
  return samples;
}

} // namespace

// The same 12 samples under different encodings and pixel descriptions, and what they load to.
TEST(DicomCodec, LoadsEncodingsAndPixelDescriptions)
{
  TempFolder folder;
  // Twelve values for the 4 x 3 default layout, including both ends of the 12-bit range (0 and
  // 4095) and the pair around its middle (2047 and 2048).
  const std::vector<uint16_t> raw = {0, 1, 2, 4095, 100, 2047, 2048, 3000, 7, 8, 9, 10};
  struct Case
  {
    const char* name;
    // Kept beside the file because the checks after loading also compare bit depth, width and
    // channel count with it.
    ImageLayout layout;
    std::vector<uint8_t> file;
    std::vector<uint32_t> expected;
  };
  std::vector<Case> cases;
  {
    // The first flag selects explicit VR, the second big-endian order. Both must agree with the
    // transfer syntax given to DicomPartTenFile, because the builder and the meta group are set
    // independently.
    DataSet set(true, false);
    AddImage(set, ImageLayout{}, DicomWords(raw));
    cases.push_back({"explicit little endian",
                     {},
                     DicomPartTenFile(kExplicitLittle, set.bytes),
                     {raw.begin(), raw.end()}});
  }
  {
    // No preamble: the file starts with group 0008 in implicit VR.
    DataSet set(false, false);
    set.Text(0x0008, 0x0060, "CS", "OT");
    AddImage(set, ImageLayout{}, DicomWords(raw));
    cases.push_back({"raw implicit data set", {}, set.bytes, {raw.begin(), raw.end()}});
  }
  {
    ImageLayout layout;
    layout.photometric = "MONOCHROME1";
    DataSet set(false, false);
    AddImage(set, layout, DicomWords(raw));
    // Inversion is taken against the largest 12-bit value, so 0 becomes 4095, 100 becomes 3995 and
    // 4095 becomes 0.
    std::vector<uint32_t> inverted;
    for (uint16_t v : raw)
      inverted.push_back(4095u - v);
    cases.push_back(
        {"MONOCHROME1 inverted", layout, DicomPartTenFile(kImplicitLittle, set.bytes), inverted});
  }
  {
    // Signed 12-bit samples, once as stored in 12 bits and once sign-extended to 16.
    ImageLayout layout;
    layout.representation = 1;
    // Signed samples load shifted up by half the range, 2048, so that they become unsigned in the
    // same order. 0x0FFF is -1 and gives 2047, 0x0800 is -2048 and gives 0, 0x07FF is 2047 and
    // gives 4095.
    const std::vector<uint16_t> plain = {0x0FFF, 0, 1, 0x0800, 0x07FF, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint16_t> extended = plain;
    // Only words with the 12-bit sign bit change: 0x0FFF becomes 0xFFFF and 0x0800 becomes 0xF800.
    // Both files share one expected list, so the upper four bits must have no influence on the
    // result.
    for (uint16_t& v : extended)
      if ((v & 0x0800) != 0)
        v |= 0xF000;
    const std::vector<uint32_t> expected = {2047, 2048, 2049, 0,    4095, 2050,
                                            2051, 2052, 2053, 2054, 2055, 2056};
    DataSet a(true, false);
    AddImage(a, layout, DicomWords(plain));
    cases.push_back({"signed", layout, DicomPartTenFile(kExplicitLittle, a.bytes), expected});
    DataSet b(true, false);
    AddImage(b, layout, DicomWords(extended));
    cases.push_back(
        {"signed, sign-extended", layout, DicomPartTenFile(kExplicitLittle, b.bytes), expected});
  }
  {
    // 16 bits allocated, 8 stored: words, not bytes; bits above the stored ones are dropped.
    ImageLayout layout;
    layout.stored = 8;
    DataSet set(true, false);
    // 0x1FF is the one word with a bit above the stored eight, and it loads as 0xFF. Reading bytes
    // instead of words would put a zero after each small value.
    AddImage(set, layout, DicomWords({0x12, 0xFF, 0x1FF, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    cases.push_back({"16 allocated, 8 stored",
                     layout,
                     DicomPartTenFile(kExplicitLittle, set.bytes),
                     {0x12, 0xFF, 0xFF, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
  }
  {
    ImageLayout layout;
    layout.allocated = 8;
    layout.stored = 8;
    // The byte order changes at the first group 0008 element after the meta group.
    DataSet set(true, true);
    set.Text(0x0008, 0x0060, "CS", "OT");
    // One-byte samples have no byte order, so they load in the order written although the element
    // headers are big-endian. The 16-bit counterpart is among the refused files below.
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    AddImage(set, layout, bytes, "OB");
    cases.push_back({"explicit big endian, 8 bits",
                     layout,
                     DicomPartTenFile(kExplicitBig, set.bytes),
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
  }
  {
    // Planar RGB: the planes follow one another.
    ImageLayout layout;
    layout.columns = 2;
    layout.rows = 2;
    layout.samples = 3;
    layout.allocated = 8;
    layout.stored = 8;
    layout.photometric = "RGB";
    DataSet set(true, false);
    // Planar configuration 1 stores whole planes: 1 to 4, then 11 to 14, then 21 to 24.
    // LoadSamples also walks plane by plane, so the expected list equals the file's bytes.
    set.Short(0x0028, 0x0006, 1);
    AddImage(set, layout, {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}, "OB");
    cases.push_back({"planar RGB",
                     layout,
                     DicomPartTenFile(kExplicitLittle, set.bytes),
                     {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "case.dcm";
    WriteBytes(path, c.file);
    VXImage image;
    EXPECT_EQ(LoadSamples(path, image), c.expected);
    // The image reports the stored bits, not the allocated ones: the case with 8 bits stored in 16
    // must answer 8.
    EXPECT_EQ(image.GetBits(), c.layout.stored);
    VXBuffer2DInfo info;
    ASSERT_TRUE(ReadImageFileInfo(&info, path, 0));
    EXPECT_EQ(info.GetWidth(), c.layout.columns);
    EXPECT_EQ(info.GetChannels(), c.layout.samples);
  }
}

// Native images large enough to take several reads: rows padded to the image's stride, more rows
// than one scattered read takes, samples kept as stored and samples masked and inverted (read a
// band at a time), and planes one after another.
TEST(DicomCodec, LargeNativeImagesLoadEverySample)
{
  TempFolder folder;
  struct Case
  {
    const char* name;
    ImageLayout layout;
    uint16_t planar;
  };
  // The representation is not a parameter and keeps its default of 0, so these large cases are all
  // unsigned.
  const auto layout = [](uint16_t columns, uint16_t rows, uint16_t samples, uint16_t allocated,
                         uint16_t stored, const char* photometric) {
    return ImageLayout{.columns = columns,
                       .rows = rows,
                       .samples = samples,
                       .allocated = allocated,
                       .stored = stored,
                       .photometric = photometric};
  };
  // The odd widths give rows of 2002, 1001 and 301 bytes, none a multiple of four. An error in
  // stepping from packed file rows to padded image rows therefore shifts the samples that follow.
  const Case cases[] = {
      {"16 bits as stored", layout(1001, 1100, 1, 16, 16, "MONOCHROME2"), 0},
      {"12 of 16 bits, inverted", layout(1001, 1100, 1, 16, 12, "MONOCHROME1"), 0},
      {"8 bits as stored", layout(1001, 1100, 1, 8, 8, "MONOCHROME2"), 0},
      {"planar RGB", layout(301, 1030, 3, 8, 8, "RGB"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageLayout& l = c.layout;
    // Stored words carry bits above the stored ones, which the load drops.
    const auto stored = [&](uint32_t p, int x, int y) {
      // The x * y term makes the step between neighbours differ from row to row, so a row read
      // from the wrong place does not merely differ by a constant. The mask keeps the value within
      // the allocated word or byte.
      return (static_cast<uint32_t>(x) * 37u + static_cast<uint32_t>(y) * 101u + p * 53u +
              static_cast<uint32_t>(x * y) * 7u) &
             (l.allocated == 16 ? 0xFFFFu : 0xFFu);
    };
    std::vector<uint8_t> pixels;
    for (uint32_t p = 0; p < l.samples; ++p)
      for (int y = 0; y < l.rows; ++y)
        for (int x = 0; x < l.columns; ++x) {
          const uint32_t v = stored(p, x, y);
          if (l.allocated == 16)
            velor::core::AppendLittle(pixels, static_cast<uint16_t>(v));
          else
            pixels.push_back(static_cast<uint8_t>(v));
        }
    DataSet set(true, false);
    // Must come before AddImage, which closes the data set with the pixel data.
    if (c.planar != 0)
      set.Short(0x0028, 0x0006, c.planar);
    AddImage(set, l, pixels, l.allocated == 16 ? "OW" : "OB");
    const std::string path = folder / "large.dcm";
    WriteBytes(path, DicomPartTenFile(kExplicitLittle, set.bytes));
    VXImage image;
    ASSERT_TRUE(LoadImageFile(&image, path, nullptr, nullptr, 0));
    ASSERT_EQ(image.GetWidth(), l.columns);
    ASSERT_EQ(image.GetHeight(), l.rows);
    ASSERT_EQ(image.GetChannels(), l.samples);
    // For 16 stored bits the shift gives 65536 and the mask 65535, which still fits the 32-bit
    // type.
    const uint32_t mask = (1u << l.stored) - 1u;
    const bool inverted = l.photometric == "MONOCHROME1";
    EXPECT_TRUE(SamplesEqual(image, [&](uint32_t p, int x, int y) {
      // Recomputes the sample instead of keeping a copy. At x = 1000, y = 1000 in plane 0 the word
      // is 0xEAD0; with 12 stored bits 0xAD0 (2768) remains, and MONOCHROME1 turns it into 4095 -
      // 2768 = 1327.
      const uint32_t v = stored(p, x, y) & mask;
      return inverted ? mask - v : v;
    }));
  }
}

// Files the codec must refuse, each with a clear false and no read beyond the data.
TEST(DicomCodec, RefusedAndDamagedFiles)
{
  TempFolder folder;
  const std::vector<uint8_t> pixels = DicomWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Compares the syntax as text, not by pointer, to choose the byte order of the element headers.
  // The pixel bytes are passed through as given, so a case controls their length and order itself.
  auto build = [&](ImageLayout layout, const char* syntax, std::vector<uint8_t> data) {
    DataSet set(true, std::string(syntax) == kExplicitBig);
    set.Text(0x0008, 0x0060, "CS", "OT");
    AddImage(set, layout, data);
    return DicomPartTenFile(syntax, set.bytes);
  };
  std::vector<std::pair<const char*, std::vector<uint8_t>>> files;
  // Six bytes where the 4 x 3 layout needs 24; the next case is short by a single byte, 23 of 24.
  files.push_back({"short pixel data", build({}, kExplicitLittle, DicomWords({1, 2, 3}))});
  files.push_back(
      {"odd pixel length",
       build({}, kExplicitLittle, std::vector<uint8_t>(pixels.begin(), pixels.end() - 1))});
  files.push_back({"16-bit big endian", build({}, kExplicitBig, pixels)});
  ImageLayout wideStored;
  // The stored bits stay at the default 12. Twelve bytes are the right length for 4 x 3 one-byte
  // samples, which leaves the bit depth as the reason for refusal.
  wideStored.allocated = 8;
  files.push_back({"12 bits stored in 8-bit samples",
                   build(wideStored, kExplicitLittle, std::vector<uint8_t>(12, 1))});
  // This and the next two cases carry the same plain words that load under the native syntaxes;
  // only the transfer syntax differs, and it announces compressed data.
  files.push_back({"JPEG baseline", build({}, "1.2.840.10008.1.2.4.50", pixels)});
  files.push_back({"RLE", build({}, "1.2.840.10008.1.2.5", pixels)});
  files.push_back({"lossless JPEG, empty", build({}, "1.2.840.10008.1.2.4.70", pixels)});
  ImageLayout palette;
  palette.photometric = "PALETTE COLOR";
  files.push_back({"palette", build(palette, kExplicitLittle, pixels)});
  {
    // Written out by hand because AddImage would derive a matching high bit. Here it is 12 for 12
    // stored bits, where 11 belongs.
    DataSet set(true, false);
    set.Short(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    set.Short(0x0028, 0x0010, 3).Short(0x0028, 0x0011, 4).Short(0x0028, 0x0100, 16);
    set.Short(0x0028, 0x0101, 12).Short(0x0028, 0x0102, 12).Element(0x7FE0, 0x0010, "OW", pixels);
    files.push_back({"high bit mismatch", DicomPartTenFile(kExplicitLittle, set.bytes)});
  }
  {
    std::vector<uint8_t> cut = build({}, kExplicitLittle, pixels);
    cut.resize(cut.size() - 5); // the pixel element claims more than the file holds
    files.push_back({"truncated", cut});
  }
  {
    std::vector<uint8_t> lying = build({}, kExplicitLittle, pixels);
    // The pixel data is the last element and its explicit OW header ends in a four-byte
    // little-endian length, directly before the 24 pixel bytes. Setting the top byte of that
    // length turns 24 into 0x7F000018.
    const size_t lengthAt = lying.size() - pixels.size() - 4;
    lying[lengthAt + 3] = 0x7F;
    files.push_back({"lying length", lying});
  }
  files.push_back({"not DICOM", {'h', 'e', 'l', 'l', 'o'}});
  files.push_back({"empty", {}});
  {
    // Undefined-length element without items.
    DataSet set(true, false);
    AddImage(set, {}, pixels);
    std::vector<uint8_t> bytes = set.bytes;
    // An explicit-VR SQ header for (0008,1115) with undefined length, then two bytes that do not
    // begin an item tag. It goes in front of a sound image, so the parser meets it before reaching
    // the pixel data.
    const std::vector<uint8_t> tail = {0x08, 0x00, 0x15, 0x11, 'S',  'Q', 0,
                                       0,    0xFF, 0xFF, 0xFF, 0xFF, 1,   2};
    bytes.insert(bytes.begin(), tail.begin(), tail.end());
    files.push_back({"broken sequence", DicomPartTenFile(kExplicitLittle, bytes)});
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = folder / "bad.dcm";
    WriteBytes(path, bytes);
    VXImage image;
    EXPECT_FALSE(LoadImageFile(&image, path, nullptr, nullptr, 0));
    // A refusal must also leave the target without a plane, so a caller that overlooks the result
    // finds no half-loaded picture.
    EXPECT_EQ(image.GetPlanePtr(0), nullptr);
  }
}

// The icon of the icon image sequence loads as the thumbnail; an item of undefined length
// gives none.
TEST(DicomCodec, IconThumbnails)
{
  TempFolder folder;
  // Nests three data sets: the icon's elements become an item, the item becomes the value of the
  // sequence, and the sequence goes into the file beside the 4 x 3 main image. The icon is 2 x 2,
  // so the loaded width tells which of the two was read.
  auto withIcon = [&](bool definedLength, uint16_t stored = 8, uint16_t highBit = 7) {
    DataSet item(true, false);
    item.Short(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    item.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 2).Short(0x0028, 0x0100, 8);
    item.Short(0x0028, 0x0101, stored)
        .Short(0x0028, 0x0102, highBit)
        .Element(0x7FE0, 0x0010, "OB", {9, 8, 7, 6});
    DataSet sequence(true, false);
    // Item tags carry no VR, so tag and length are written raw. An item of undefined length has
    // 0xFFFFFFFF here and needs the delimitation item (FFFE,E00D) after its content; the enclosing
    // sequence has a defined length either way.
    sequence.U16(0xFFFE).U16(0xE000).U32(definedLength ? static_cast<uint32_t>(item.bytes.size())
                                                       : 0xFFFFFFFFu);
    sequence.bytes.insert(sequence.bytes.end(), item.bytes.begin(), item.bytes.end());
    if (!definedLength)
      sequence.U16(0xFFFE).U16(0xE00D).U32(0);
    DataSet set(true, false);
    set.Element(0x0088, 0x0200, "SQ", sequence.bytes);
    AddImage(set, {}, DicomWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    return DicomPartTenFile(kExplicitLittle, set.bytes);
  };
  VXImageCodec* codec = FindImageCodecById(5);
  const std::string path = folder / "icon.dcm";
  WriteBytes(path, withIcon(true));
  EXPECT_TRUE(codec->HasThumbnail(path));
  VXImage thumbnail;
  // The last argument of 1 asks for the thumbnail; the load with 0 further down gives the main
  // image from the same file.
  ASSERT_TRUE(LoadImageFile(&thumbnail, path, nullptr, nullptr, 1));
  EXPECT_EQ(thumbnail.GetWidth(), 2);
  // The icon's rows are 9, 8 and 7, 6, so x = 1, y = 1 is the last byte.
  EXPECT_EQ(Sample(thumbnail, 0, 1, 1), 6u);
  VXImage image;
  ASSERT_TRUE(LoadImageFile(&image, path, nullptr, nullptr, 0));
  EXPECT_EQ(image.GetWidth(), 4);

  WriteBytes(path, withIcon(false));
  EXPECT_FALSE(codec->HasThumbnail(path));
  EXPECT_FALSE(codec->LoadThumbnail(&thumbnail, path));
  // Losing the icon must not cost the main image, which still loads from this file.
  EXPECT_TRUE(LoadImageFile(&image, path, nullptr, nullptr, 0));

  // One byte per sample: stored bits or a high bit beyond the byte are no layout to read.
  const struct
  {
    // The pair 12 and 11 agrees with itself but exceeds the 8 allocated bits. The other two keep 8
    // stored bits and place the high bit above 7, the last position in a byte.
    uint16_t stored;
    uint16_t highBit;
  } outside[] = {{12, 11}, {8, 8}, {8, 15}};
  for (const auto& o : outside) {
    SCOPED_TRACE(testing::Message() << o.stored << " stored, high bit " << o.highBit);
    WriteBytes(path, withIcon(true, o.stored, o.highBit));
    // A fresh image for each pair: the earlier thumbnail object already holds planes, so its
    // pointer would say nothing about this load.
    VXImage refused;
    EXPECT_FALSE(LoadImageFile(&refused, path, nullptr, nullptr, 1));
    EXPECT_EQ(refused.GetPlanePtr(0), nullptr);
    EXPECT_TRUE(LoadImageFile(&image, path, nullptr, nullptr, 0)) << "the main image is sound";
  }
}

// Saved Secondary Capture files read back as written, carry their own valid UIDs, and refuse
// what they cannot hold.
TEST(DicomCodec, SecondaryCaptureRoundTripAndUids)
{
  TempFolder folder;
  const std::regex uid("[0-9]+(\\.[0-9]+)*");
  // Lives across all saved files, so a UID repeated in a later file is caught as well as one
  // repeated within a file.
  std::set<std::string> seen;
  struct Case
  {
    uint32_t channels;
    uint32_t bits;
    int width;
  };
  // With three rows, the 3 x 8-bit case has 45 bytes of samples and the 1 x 8-bit case 9. Both are
  // odd, so the check for an even file size below depends on the writer padding the pixel data.
  for (const Case& c : {Case{1, 12, 7}, Case{3, 8, 5}, Case{1, 16, 6}, Case{1, 8, 3}}) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits);
    VXImage source;
    FillPattern(source, c.width, 3, c.channels, c.bits);
    const std::string path = folder / "capture.sc";
    ASSERT_TRUE(SaveImageFile(&source, path, nullptr, nullptr, 0));
    VXImage loaded;
    ASSERT_TRUE(LoadImageFile(&loaded, path, nullptr, nullptr, 4));
    EXPECT_EQ(loaded.GetBits(), c.bits);
    EXPECT_TRUE(
        SamplesEqual(loaded, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y); }));
    // The three UIDs sit after their tags as explicit-VR text.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size() % 2, 0u);
    // SOP instance UID (0008,0018), study instance UID (0020,000D) and series instance UID
    // (0020,000E); the group follows from the element number.
    for (uint16_t element : {0x0018, 0x000D, 0x000E}) {
      const uint8_t group = element == 0x0018 ? 0x08 : 0x20;
      // Starts after the 128-byte preamble and the four letters DICM. The bound keeps the eight
      // header bytes and the first value byte within the file.
      for (size_t i = 132; i + 8 < bytes.size(); ++i)
        if (bytes[i] == group && bytes[i + 1] == 0 && bytes[i + 2] == element &&
            bytes[i + 3] == 0 && bytes[i + 4] == 'U' && bytes[i + 5] == 'I') {
          std::string value(reinterpret_cast<const char*>(&bytes[i + 8]),
                            bytes[i + 6] | (bytes[i + 7] << 8));
          // An odd-length UID is padded with one null byte to an even length. It is not part of
          // the UID and would fail the pattern.
          if (!value.empty() && value.back() == '\0')
            value.pop_back();
          EXPECT_LE(value.size(), 64u);
          EXPECT_TRUE(std::regex_match(value, uid)) << value;
          // Searching backwards from position 0 can only match at the start, so this is a prefix
          // test.
          EXPECT_EQ(value.rfind("2.25.71395028461730592846.", 0), 0u) << value;
          EXPECT_TRUE(seen.insert(value).second) << "repeated " << value;
          // Only the first match counts, so later bytes that happen to look like the tag are not
          // taken for another UID.
          break;
        }
    }
  }
  // Four files with three UIDs each. The scan above passes silently when it finds no tag, so this
  // count is what reveals a missing one.
  EXPECT_EQ(seen.size(), 12u);

  VXImage twoChannels;
  FillPattern(twoChannels, 4, 4, 2, 8);
  const std::string refused = folder / "two.dcm";
  EXPECT_FALSE(SaveImageFile(&twoChannels, refused, nullptr, nullptr, 0));
  EXPECT_TRUE(ReadBytes(refused).empty());
}

// The length field follows the VR, never the value's size: a value too long for a short-form VR
// is refused instead of being framed with a long length that readers would take for the value.
TEST(DicomCodec, ElementLengthFormFollowsTheVr)
{
  using velor::dicom::Vr;
  struct Case
  {
    Vr vr;
    // The length handed to the call, before padding to an even number.
    uint32_t length;
    bool written;
    size_t headerBytes;
  };
  // A short-form header has a 16-bit length. 65534 is the largest value that fits, since 65535
  // would be padded to 65536. OW and UT use the 12-byte form with a 32-bit length and take 70000
  // bytes and more.
  const Case cases[] = {
      {Vr::LO, 65534, true, 8},  {Vr::LO, 65535, false, 0}, {Vr::UI, 70000, false, 0},
      {Vr::OW, 70000, true, 12}, {Vr::UT, 70001, true, 12}, {Vr::US, 2, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << velor::dicom::VrLetters(c.vr) << " " << c.length);
    const std::string value(c.length, 'A');
    // Starts non-empty, so the test can tell appending from overwriting and see that a refusal
    // adds nothing.
    std::string group = "x";
    EXPECT_EQ(DicomAppendElement(group, 0x0009, 0x1000, c.vr, value.data(), c.length), c.written);
    if (!c.written) {
      EXPECT_EQ(group, "x") << "a refused element leaves the group as it was";
      continue;
    }
    // Odd lengths grow by one: 70001 becomes 70002, and the group then holds 1 + 12 + 70002 =
    // 70015 bytes.
    const uint32_t padded = c.length + (c.length & 1u);
    ASSERT_EQ(group.size(), 1 + c.headerBytes + padded);
    const auto* header = reinterpret_cast<const uint8_t*>(group.data() + 1);
    // The short form keeps its length at offset 6. The long form has two reserved bytes there,
    // which must be zero, and the length at offset 8. Non-zero reserved bytes yield 0 here, which
    // matches no written case.
    const uint32_t stored =
        c.headerBytes == 8 ? ReadUInt16(header + 6, true)
                           : (ReadUInt16(header + 6, true) == 0 ? ReadUInt32(header + 8, true) : 0);
    EXPECT_EQ(stored, padded);
  }
}
