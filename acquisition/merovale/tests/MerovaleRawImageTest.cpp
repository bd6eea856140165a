/*
 * Checks the raw file record first on headers built in memory, then on real files. The in-memory
 * tests cover field decoding, the modality rule and the size checks without touching the disk. The
 * last test sends files through Load and expects the exact reason for each refusal.
 */
#include "acquisition/merovale/MerovaleRawImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundations/core/ByteOrder.h"
#include "testing/TempSystemRoot.h"

namespace {

using velor::acquisition::MerovaleRawImage;

// Sets only the fields the tests need; all other header bytes stay zero. The numbers are the field
// offsets that the record's accessors read.
MerovaleRawImage Header(uint32_t offset, uint32_t width, uint32_t height, uint8_t bits,
                        const char* kind = "Intra-Oral", uint8_t holder = 0)
{
  MerovaleRawImage image("C:\\img\\cr.raw");
  auto& bytes = image.Header();
  velor::core::StoreLittle<uint32_t>(bytes.data(), offset);
  velor::core::StoreLittle<uint32_t>(bytes.data() + 8, width);
  velor::core::StoreLittle<uint32_t>(bytes.data() + 12, height);
  velor::core::StoreLittle<float>(bytes.data() + 16, 0.04f);
  velor::core::StoreLittle<float>(bytes.data() + 20, 0.05f);
  bytes[32] = bits;
  // Copies at most 194 of the field's 195 bytes, so the last one stays zero and ends the text.
  std::strncpy(reinterpret_cast<char*>(bytes.data() + 33), kind, 194);
  bytes[228] = holder;
  return image;
}

TEST(MerovaleRawImageTest, ReadsTheHeaderFields)
{
  const MerovaleRawImage image = Header(728, 300, 200, 12, "Panoramic", 9);
  EXPECT_EQ(image.DataOffset(), 728u);
  EXPECT_EQ(image.Width(), 300u);
  EXPECT_EQ(image.Height(), 200u);
  EXPECT_FLOAT_EQ(image.SpacingAcross(), 0.04f);
  EXPECT_FLOAT_EQ(image.SpacingDown(), 0.05f);
  EXPECT_EQ(image.Bits(), 12u);
  EXPECT_EQ(image.SampleBytes(), 2u);
  EXPECT_EQ(image.PixelBytes(), 300u * 200 * 2);
  EXPECT_EQ(image.HolderPosition(), 9);
  EXPECT_EQ(image.Path(), "C:\\img\\cr.raw");
  // A kind text without its terminating zero stops at the header's end of the field.
  MerovaleRawImage unterminated = Header(728, 1, 1, 8);
  // Fills the whole field, so only the length cap keeps the text from running on into the holder
  // position at byte 228.
  std::memset(unterminated.Header().data() + 33, 'x', 195);
  EXPECT_EQ(unterminated.KindText().size(), 195u);
}

TEST(MerovaleRawImageTest, ModalityFromTheKindText)
{
  // "Intra-Oral" may stand anywhere in the text, but the other two kinds must match it whole: a
  // trailing blank or a small first letter gives 0.
  const struct
  {
    const char* kind;
    int modality;
  } cases[] = {
      {"Intra-Oral", 1},
      {"Intra-Oral upper left", 1},
      {"Lower Intra-Oral", 1},
      {"Panoramic", 2},
      {"Panoramic ", 0},
      {"panoramic", 0},
      {"Cephalometric", 3},
      {"Ceph", 0},
      {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Header(728, 1, 1, 8, c.kind).GetModality(), c.modality) << c.kind;
}

TEST(MerovaleRawImageTest, TheHeaderIsCheckedAgainstTheFile)
{
  // The sizes sit on the edge: 100 x 50 at 12 bits takes 10000 bytes, so a file of 10728 passes
  // and one byte less fails. Spare bytes after the pixels are accepted, as the seven in the third
  // case show.
  const struct
  {
    MerovaleRawImage image;
    uint64_t fileSize;
    bool ok;
  } cases[] = {
      {Header(728, 100, 50, 12), 728 + 100 * 50 * 2, true},
      {Header(728, 100, 50, 8), 728 + 100 * 50, true},
      {Header(1024, 100, 50, 8), 1024 + 100 * 50 + 7, true},
      {Header(728, 100, 50, 12), 728 + 100 * 50 * 2 - 1, false}, // truncated
      {Header(728, 100, 50, 12), 700, false},                    // shorter than the header
      {Header(0, 100, 50, 8), 100000, false},                    // pixels inside the header
      {Header(0xFFFFFFFF, 1, 1, 8), 100000, false},
      {Header(728, 0, 50, 8), 100000, false},
      {Header(728, 100, 0, 8), 100000, false},
      {Header(728, 100, 50, 0), 100000, false},
      {Header(728, 100, 50, 17), 100000, false},
      {Header(728, 0xFFFFFFFF, 0xFFFFFFFF, 16), 0xFFFFFFFFFFFFull, false},
      {Header(728, 32768, 32768, 8), 728ull + 32768 * 32768, false}, // over the pixel bound
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(c.image.Check(c.fileSize, why), c.ok)
        << c.image.Width() << "x" << c.image.Height() << " at " << c.image.DataOffset();
    // A reason must be given exactly when the header is refused.
    EXPECT_EQ(why.empty(), c.ok);
  }
}

} // namespace

namespace {

TEST(MerovaleRawImageTest, LoadReadsOnlyWhatTheFileHolds)
{
  velor::testing::TempSystemRoot root;
  // 4 x 3 samples at 12 bits take two bytes each, 24 in all. They count from 0 to 11 with the low
  // byte first, so the last value, 11, lies at index 22.
  MerovaleRawImage header = Header(728, 4, 3, 12);
  std::string bytes(reinterpret_cast<const char*>(header.Header().data()), 728);
  for (int i = 0; i < 12; ++i)
    bytes += static_cast<char>(i), bytes += '\0';
  std::unique_ptr<MerovaleRawImage> record;
  std::vector<uint8_t> pixels;
  std::string why;
  ASSERT_TRUE(MerovaleRawImage::Load(root.Write("cr.raw", bytes), record, pixels, why)) << why;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Path(), root / "cr.raw");
  EXPECT_EQ(pixels.size(), 24u);
  EXPECT_EQ(pixels[22], 11);

  const struct
  {
    std::string bytes;
    const char* why;
  } cases[] = {
      {bytes.substr(0, bytes.size() - 1), "file shorter than its pixel data"},
      {bytes.substr(0, 100), "file shorter than its header"},
      {std::string(728, '\0'), "image size out of bounds"},
  };
  // The record still holds the good image when the first case starts, so the null check also
  // proves that a refusal clears it.
  for (const auto& c : cases) {
    EXPECT_FALSE(MerovaleRawImage::Load(root.Write("bad.raw", c.bytes), record, pixels, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(record, nullptr);
  }
  EXPECT_FALSE(MerovaleRawImage::Load(root / "none.raw", record, pixels, why));
  EXPECT_EQ(why, "cannot be opened");
}

} // namespace
