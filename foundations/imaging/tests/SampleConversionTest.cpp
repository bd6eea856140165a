// Per-sample converters, row copiers, triplers, interleaving row templates and the line
// adapters made for image buffers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundations/imaging/ConvertorTemplate.h"
#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"
#include "foundations/imaging/TriplerTemplate.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/imaging/VXInterlacer.h"
#include "testing/BufferSamples.h"

using namespace velor::imaging;

namespace {

// A value too wide for the destination type loses its high bits instead of saturating. 4096 >> 4
// is 256, which leaves 0 in a byte, and 200 << 1 is 400, which leaves 144. Convert reads through a
// pointer, so each input is a named constant whose address can be taken.
TEST(ConverterTest, ValuesAreCutNotClamped)
{
  const uint16_t s4095 = 4095, s4096 = 4096, s0x1234 = 0x1234, s0 = 0, s32768 = 32768;
  const uint8_t b255 = 255, b200 = 200;
  const uint32_t w0x12345 = 0x12345;
  EXPECT_EQ((RightShifterTemplate<uint16_t, uint8_t>(4).Convert(&s4095)), 255);
  EXPECT_EQ((RightShifterTemplate<uint16_t, uint8_t>(4).Convert(&s4096)), 0);
  EXPECT_EQ((LeftShifterTemplate<uint8_t, uint16_t>(8).Convert(&b255)), 65280);
  EXPECT_EQ((LeftShifterTemplate<uint8_t, uint8_t>(1).Convert(&b200)), 144);
  EXPECT_EQ((CastTemplate<uint32_t, uint16_t>().Convert(&w0x12345)), 0x2345);
  EXPECT_EQ((CastTemplate<uint8_t, uint32_t>().Convert(&b200)), 200u);
  EXPECT_EQ((CastTemplate<uint16_t, uint8_t>().Convert(&s0x1234)), 0x34);
  // Flipping the top bit is its own inverse: 0 becomes 32768 and 32768 becomes 0 again.
  XorTemplate<uint16_t, uint16_t> flip(0x8000);
  EXPECT_EQ(flip.Convert(&s0), 32768);
  EXPECT_EQ(flip.Convert(&s32768), 0);
}

// Counts the grouped calls of a run.
class CountingCast : public CastTemplate<uint8_t, uint8_t>
{
public:
  // One counter per group size, raised once for each call of the matching override.
  int c1 = 0, c2 = 0, c4 = 0, c8 = 0;
  void Convert1(const uint8_t* s, uint8_t* d) override
  {
    ++c1;
    CastTemplate::Convert1(s, d);
  }
  void Convert2(const uint8_t* s, uint8_t* d) override
  {
    // The samples go through Convert, which counts nothing, so a group of two raises c2 alone and
    // leaves c1 as it was. Convert4 does the same for its four samples.
    ++c2;
    d[0] = Convert(s);
    d[1] = Convert(s + 1);
  }
  void Convert4(const uint8_t* s, uint8_t* d) override
  {
    ++c4;
    for (int i = 0; i < 4; ++i) {
      d[i] = Convert(s + i);
    }
  }
  void Convert8(const uint8_t* s, uint8_t* d) override
  {
    ++c8;
    // The base Convert8 goes through Convert4; count only the outer call.
    for (int i = 0; i < 8; ++i) {
      d[i] = Convert(s + i);
    }
  }
};

// A run is cut greedily into the largest groups that still fit: 13 samples are 8 + 4 + 1, so the
// group of two is never used.
TEST(ConverterTest, RunsAreGroupedByEightFourTwoOne)
{
  std::vector<uint8_t> source(13);
  // Values 1 to 13 leave out 0, the initial content of the destination, so a sample that was
  // skipped shows in the comparison.
  for (size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<uint8_t>(i + 1);
  }
  std::vector<uint8_t> destination(13, 0);
  CountingCast cast;
  ASSERT_TRUE(cast.ConvertRun(source.data(), destination.data(), 13));
  EXPECT_EQ(cast.c8, 1);
  EXPECT_EQ(cast.c4, 1);
  EXPECT_EQ(cast.c2, 0);
  EXPECT_EQ(cast.c1, 1);
  EXPECT_EQ(destination, source);
  // An empty run succeeds, while a null source or destination with samples to convert is refused.
  // The counters are read before these calls, so they describe the 13-sample run alone.
  EXPECT_TRUE(cast.ConvertRun(source.data(), destination.data(), 0));
  EXPECT_FALSE(cast.ConvertRun(source.data(), nullptr, 4));
  EXPECT_FALSE(cast.ConvertRun(nullptr, destination.data(), 4));
}

TEST(CopierTest, ShifterCopiersAndBlockCopies)
{
  const std::vector<uint16_t> source = {0x0123, 0x0FFF, 0x0010, 0x0ABC, 0x0001};
  struct Case
  {
    int32_t shift;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {0, {0x23, 0xFF, 0x10, 0xBC, 0x01}},  // cast keeps the low byte
      {4, {0x12, 0xFF, 0x01, 0xAB, 0x00}},  // right shift by 4
      {-2, {0x8C, 0xFC, 0x40, 0xF0, 0x04}}, // left shift by 2, cut to 8 bits
  };
  for (const Case& c : cases) {
    // The sign of the shift picks the converter: positive shifts right, negative shifts left, zero
    // casts. With -2, 0x0123 becomes 0x048C and is stored as 0x8C.
    CopierShifterTemplate<uint16_t, uint8_t> copier(c.shift);
    ASSERT_NE(copier.GetCopier(), nullptr);
    std::vector<uint8_t> out(5, 0);
    // The last two arguments are strides in bytes, source first: five 16-bit samples take 10 bytes
    // and five 8-bit ones take 5.
    ASSERT_TRUE(copier.CopyRows(source.data(), out.data(), 5, 1, 10, 5));
    EXPECT_EQ(out, c.expected) << "shift " << c.shift;
  }

  // Same-type copies: strided rows leave the gaps alone, negative strides walk upwards.
  std::vector<uint16_t> plane(30);
  for (size_t i = 0; i < plane.size(); ++i) {
    plane[i] = static_cast<uint16_t>(i);
  }
  // Room for three rows of 16 samples, of which the copy fills 10. The other 6 must keep 0xEEEE.
  std::vector<uint16_t> target(48, 0xEEEE);
  SimpleCopierTemplate<uint16_t> simple;
  // The destination starts at its last row and steps back 32 bytes, or 16 samples, per row. Source
  // rows 0, 1 and 2 therefore land at samples 32, 16 and 0. The source rows are packed, 20 bytes
  // apart.
  ASSERT_TRUE(simple.CopyRows(plane.data(), target.data() + 32, 10, 3, 20, -32));
  for (int r = 0; r < 3; ++r) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(target[32 - 16 * r + x], r * 10 + x);
    }
    for (int x = 10; x < 16; ++x) {
      EXPECT_EQ(target[32 - 16 * r + x], 0xEEEE);
    }
  }
}

TEST(CopierTest, TriplersWriteGreyPixels)
{
  const std::vector<uint16_t> source = {4095, 16, 2048, 0, 1, 4094, 7, 100, 3000};
  std::vector<uint8_t> out(27, 0);
  // The tripler gets the address of this converter, so the converter is declared first and is
  // destroyed after it.
  RightShifterTemplate<uint16_t, uint8_t> shifter(4);
  TriplerTemplateSerial<uint16_t, uint8_t> tripler(&shifter);
  ASSERT_TRUE(tripler.Rows(source.data(), out.data(), 9, 1, 18, 27));
  for (size_t i = 0; i < source.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      // Each source sample fills three neighbouring bytes: 16 >> 4 puts 1 into out[3] to out[5].
      // No source value exceeds 4095, so the shifted value fits a byte and the expectation needs
      // no mask.
      EXPECT_EQ(out[3 * i + k], source[i] >> 4) << i;
    }
  }
}

// Planes of a w x h image with the given container, filled with seeded samples of bits.
struct PlanarImage
{
  VXImage image;
  PlanarImage(int32_t w, int32_t h, uint32_t channels, uint32_t bits, uint32_t seed)
  {
    // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(image.Allocate(w, h, channels, bits, 0));
    std::mt19937 random(seed);
    // Shifting a 32-bit one by 32 is undefined, so full-width samples get their mask directly. For
    // 12 bits the mask is 0xFFF.
    const uint32_t mask = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1);
    for (uint32_t p = 0; p < channels; ++p) {
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
          velor::testing::SetSample(image, p, x, y, random() & mask);
        }
      }
    }
  }
  uint32_t At(uint32_t p, int32_t x, int32_t y) const
  {
    return velor::testing::GetSample(image, p, x, y);
  }
};

// The reader of rows of the given sample size into the buffer's planes (the factory picks the
// interleaved type from the shift, which for the way back is not the one written).
std::unique_ptr<VXDeinterlacer> MakeDeinterlacer(const VXBuffer2D& buffer,
                                                 uint32_t interleavedBytes, int32_t shift)
{
  // The row type comes from the caller and the plane type from the container. The factory would
  // guess wrong on the way back: 8 bits written with shift -4 give 16-bit rows, but reading with
  // shift 4 leaves 8 - 4 = 4 bits, for which it would choose 8-bit rows.
  const bool planes8 = buffer.GetContainerBits() == 8;
  if (interleavedBytes == 1) {
    if (planes8) {
      return std::make_unique<VXImageDeinterlacerTemplate<uint8_t, uint8_t>>(buffer, shift);
    }
    return std::make_unique<VXImageDeinterlacerTemplate<uint8_t, uint16_t>>(buffer, shift);
  }
  if (planes8) {
    return std::make_unique<VXImageDeinterlacerTemplate<uint16_t, uint8_t>>(buffer, shift);
  }
  return std::make_unique<VXImageDeinterlacerTemplate<uint16_t, uint16_t>>(buffer, shift);
}

// Writing planes to interleaved rows and reading them back, over containers, shifts, one and
// three planes, odd widths and bottom-up (negative) interleaved strides.
TEST(InterlacerTest, RoundTrips)
{
  struct Case
  {
    // In the table, bits - shift decides the row sample size: up to 8 gives one byte, more gives
    // two. 16 bits with shift 8 fit one byte, with shift 7 they need two.
    uint32_t bits;
    int32_t shift;
    uint32_t channels;
    int32_t width;
    bool bottomUp;
    uint32_t interleavedBytes; // expected interleaved sample size
  };
  const Case cases[] = {
      {8, 0, 1, 7, false, 1},  {8, 0, 3, 13, false, 1},  {8, 0, 3, 5, true, 1},
      {8, -4, 3, 9, false, 2}, {8, -8, 1, 3, true, 2},   {6, -2, 3, 11, false, 1},
      {12, 4, 1, 17, true, 1}, {12, 4, 3, 9, false, 1},  {12, 0, 3, 15, true, 2},
      {16, 8, 3, 1, false, 1}, {16, 7, 1, 31, false, 2}, {16, 0, 1, 6, true, 2},
      {10, -6, 3, 3, true, 2}, {9, 1, 3, 21, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, shift " << c.shift << ", " << c.channels << " planes, width "
                 << c.width << (c.bottomUp ? ", bottom-up" : ""));
    const int32_t height = 4;
    // The seed depends only on the case, so a failing case sees the same samples on every run.
    PlanarImage source(c.width, height, c.channels, c.bits, c.bits * 131 + c.width);
    auto interlacer = CreateImageInterlacer(source.image, c.shift);
    ASSERT_NE(interlacer, nullptr);
    const int32_t rowBytes =
        static_cast<int32_t>(c.interleavedBytes * c.channels) * c.width + 6; // padded rows
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * height, 0xCD);
    // For bottom-up rows, image row 0 is the last row in memory and the stride is negative, so row
    // y is at first + y * stride either way and row 3 ends up at the start of the buffer.
    uint8_t* first =
        c.bottomUp ? rows.data() + static_cast<size_t>(rowBytes) * (height - 1) : rows.data();
    const int32_t stride = c.bottomUp ? -rowBytes : rowBytes;
    // Two bands, as a codec writes them.
    ASSERT_TRUE(interlacer->WriteRows(0, first, stride, 1));
    // The pointer belongs to the first row of the band, not to row 0 of the image, so it moves on
    // by one stride together with the row index.
    ASSERT_TRUE(interlacer->WriteRows(1, first + stride, stride, height - 1));

    // The interleaved samples are the shifted plane samples, cut to their width.
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = first + static_cast<ptrdiff_t>(y) * stride;
      for (int32_t x = 0; x < c.width; ++x) {
        for (uint32_t p = 0; p < c.channels; ++p) {
          const uint32_t v = source.At(p, x, y);
          uint32_t expected = c.shift >= 0 ? v >> c.shift : v << -c.shift;
          const size_t index = static_cast<size_t>(x) * c.channels + p;
          uint32_t got = 0;
          if (c.interleavedBytes == 1) {
            expected &= 0xFF;
            got = row[index];
          } else {
            expected &= 0xFFFF;
            // The sample is copied out bytewise, since the row is a byte buffer and should not be
            // read through a uint16_t pointer.
            uint16_t s = 0;
            std::memcpy(&s, row + 2 * index, 2);
            got = s;
          }
          ASSERT_EQ(got, expected) << "x " << x << " y " << y << " plane " << p;
        }
      }
      EXPECT_EQ(row[rowBytes - 1], 0xCD) << "row padding untouched";
    }

    // Back into planes with the opposite shift: every sample that survived returns.
    VXImage back;
    ASSERT_TRUE(back.Allocate(c.width, height, c.channels, c.bits, 0));
    // Starting from zero makes a sample that ReadRows leaves out differ from any nonzero source
    // sample.
    ASSERT_TRUE(back.Zero());
    auto deinterlacer = MakeDeinterlacer(back, c.interleavedBytes, -c.shift);
    ASSERT_NE(deinterlacer, nullptr);
    ASSERT_TRUE(deinterlacer->ReadRows(0, first, stride, height));
    for (uint32_t p = 0; p < c.channels; ++p) {
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          const uint32_t v = source.At(p, x, y);
          // A right shift drops low bits for good: 0xABCD with shift 7 is written as 0x157 and
          // returns as 0xAB80. The left shifts in the table lose nothing, because the shifted
          // samples still fit their rows.
          const uint32_t kept = c.shift > 0 ? (v >> c.shift) << c.shift : v;
          ASSERT_EQ(velor::testing::GetSample(back, p, x, y), kept)
              << "x " << x << " y " << y << " plane " << p;
        }
      }
    }
  }
}

TEST(InterlacerTest, FactoryChoicesAndUnservedPlaneCounts)
{
  VXImage deep;
  // Samples of 24 bits are served by neither factory, and both answer with null instead of an
  // object that fails later.
  ASSERT_TRUE(deep.Allocate(4, 2, 1, 24, 0));
  EXPECT_EQ(CreateImageInterlacer(deep, 0), nullptr);
  EXPECT_EQ(CreateImageDeinterlacer(deep, 0), nullptr);

  // 16 bits with shift 8 keeps the top byte in 8-bit rows; shift 7 needs 16-bit rows.
  VXImage image16;
  ASSERT_TRUE(image16.Allocate(2, 1, 1, 16, 0));
  const uint16_t samples[2] = {0xABCD, 0x1234};
  std::memcpy(image16.GetPlanePtr(0), samples, 4);
  uint8_t narrow[2] = {};
  ASSERT_TRUE(CreateImageInterlacer(image16, 8)->WriteRows(0, narrow, 2, 1));
  EXPECT_EQ(narrow[0], 0xAB);
  EXPECT_EQ(narrow[1], 0x12);
  uint16_t wide[2] = {};
  // 0xABCD >> 7 is 0x157, which needs nine bits. Two 16-bit samples make the row 4 bytes long.
  ASSERT_TRUE(CreateImageInterlacer(image16, 7)->WriteRows(0, wide, 4, 1));
  EXPECT_EQ(wide[0], 0xABCD >> 7);

  // A shift larger than the bits counts as not narrow (the difference wraps).
  VXImage image8;
  ASSERT_TRUE(image8.Allocate(2, 1, 1, 8, 0));
  image8.GetPlanePtr(0)[0] = 0x80;
  uint16_t wrapped[2] = {};
  // The unsigned 8 - 9 becomes a huge number, well above 8, so the rows are 16-bit and the buffer
  // needs 4 bytes for two samples.
  ASSERT_TRUE(CreateImageInterlacer(image8, 9)->WriteRows(0, wrapped, 4, 1));
  EXPECT_EQ(wrapped[0], 0);

  // The deinterlacer reads 8-bit rows exactly when bits - shift fits 8 bits, into planes of the
  // buffer's container.
  struct ReadCase
  {
    uint32_t bits;
    int32_t shift;
    uint32_t lineBytes;
  };
  const ReadCase readCases[] = {{8, 0, 1},  {4, 0, 1},  {12, 0, 2},
                                {16, 0, 2}, {16, 8, 1}, {8, -1, 2}};
  const uint8_t line[4] = {0x02, 0x01, 0x04, 0x03}; // words 0x0102, 0x0304
  for (const ReadCase& c : readCases) {
    VXImage image;
    ASSERT_TRUE(image.Allocate(2, 1, 1, c.bits, 0));
    ASSERT_TRUE(image.Zero());
    ASSERT_TRUE(CreateImageDeinterlacer(image, c.shift)->ReadRows(0, line, 4, 1));
    const uint32_t containerMask = image.GetContainerBits() == 8 ? 0xFFu : 0xFFFFu;
    for (int32_t x = 0; x < 2; ++x) {
      // One-byte cases use only the first two bytes of the line, two-byte cases use all four, low
      // byte first. For 8 bits with shift -1, the word 0x0102 becomes 0x0204 and an 8-bit
      // container keeps 0x04.
      const uint32_t sample = c.lineBytes == 1 ? line[x] : line[2 * x] | (line[2 * x + 1] << 8);
      const uint32_t expected =
          (c.shift >= 0 ? sample >> c.shift : sample << -c.shift) & containerMask;
      EXPECT_EQ(velor::testing::GetSample(image, 0, x, 0), expected)
          << c.bits << " bits, shift " << c.shift << ", x " << x;
    }
  }

  // The factories do return an object for two or four planes; it is the row calls that refuse. The
  // 32-byte stride has room for 5 * 4 = 20 bytes, so a short row is not the reason.
  for (uint32_t channels : {2u, 4u}) {
    VXImage image;
    ASSERT_TRUE(image.Allocate(5, 2, channels, 8, 0));
    std::vector<uint8_t> rows(64);
    EXPECT_FALSE(CreateImageInterlacer(image, 0)->WriteRows(0, rows.data(), 32, 2)) << channels;
    EXPECT_FALSE(CreateImageDeinterlacer(image, 0)->ReadRows(0, rows.data(), 32, 2)) << channels;
  }
}

TEST(InterlacerTest, SimpleReinterlacerGroupsAndWritesInPlaneOrder)
{
  // An odd width that is no multiple of a group size, so the end of the row is covered as well.
  const int32_t width = 13;
  std::vector<uint8_t> p0(width), p1(width), p2(width);
  for (int32_t i = 0; i < width; ++i) {
    // The planes hold 0 to 12, 100 to 112 and 200 to 212. The ranges do not overlap, so swapped
    // planes or shifted pixels cannot pass unnoticed.
    p0[i] = static_cast<uint8_t>(i);
    p1[i] = static_cast<uint8_t>(100 + i);
    p2[i] = static_cast<uint8_t>(200 + i);
  }
  std::vector<uint8_t> rows(3 * width);
  SimpleReinterlacerTemplate<uint8_t> writer;
  ASSERT_TRUE(
      writer.ReinterlaceRows(p0.data(), p1.data(), p2.data(), rows.data(), width, 1, width, 39));
  for (int32_t i = 0; i < width; ++i) {
    EXPECT_EQ(rows[3 * i], i);
    EXPECT_EQ(rows[3 * i + 1], 100 + i);
    EXPECT_EQ(rows[3 * i + 2], 200 + i);
  }
  std::vector<uint8_t> q0(width), q1(width), q2(width);
  SimpleDeinterlacerTemplate<uint8_t> reader;
  // The source stride comes first here too: 39 bytes for the interleaved row, then 13 for each
  // plane, the reverse of the writing call.
  ASSERT_TRUE(
      reader.DeinterlaceRows(rows.data(), q0.data(), q1.data(), q2.data(), width, 1, 39, width));
  EXPECT_EQ(q0, p0);
  EXPECT_EQ(q1, p1);
  EXPECT_EQ(q2, p2);
}

} // namespace
