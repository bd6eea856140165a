// Portable kernel bodies: worked examples, arithmetic rules and argument failures. Comparisons
// with outside libraries are in GenericKernelsOracleTest.cpp.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/tests/KernelTestPlanes.h"

namespace {

using kerneltest::TestPlane;

// Fixture for the tests below. GoogleTest constructs a new fixture object for each test, so every
// test body works on its own `tools_` and no state held inside the instance carries from one test
// to the next.
class GenericKernels : public ::testing::Test
{
protected:
  BufferToolsGeneric tools_{false};
};

// Gives the samples of a plane row after row without the padding between rows, so a whole result
// can be compared with a literal list of width x height values. Padding is checked separately
// through `PaddingIntact()`.
template <class T>
std::vector<T> Rows(const TestPlane<T>& p)
{
  return p.Packed();
}

// ---------------------------------------------------------------- window filters

TEST_F(GenericKernels, BoxMeanTruncates)
{
  // Nine samples summing to 1270: 141.1 truncates to 141.
  TestPlane<uint8_t> src(3, 3, {200, 200, 200, 100, 100, 100, 120, 125, 125});
  TestPlane<uint8_t> dst(3, 3);
  // In a 3 x 3 plane with N = 3 the centre is the one output whose window lies wholly inside the
  // plane. The other eight outputs belong to the frame and must equal the source, which the corner
  // check below samples.
  ASSERT_TRUE(tools_.FilterBox8u(src.Data(), dst.Data(), 3, 3, 3, src.Stride(), dst.Stride()));
  EXPECT_EQ(dst.At(1, 1), 141);
  EXPECT_EQ(dst.At(0, 0), 200); // frame copied
  EXPECT_TRUE(dst.PaddingIntact());
}

TEST_F(GenericKernels, MedianExamples)
{
  TestPlane<uint8_t> nine(3, 3, {9, 1, 8, 2, 7, 3, 6, 4, 5});
  TestPlane<uint8_t> out9(3, 3);
  // The samples are 1 to 9 in mixed order, so the fifth in sorted order is 5. An input that was
  // already sorted would also pass with a filter that merely copied the centre.
  ASSERT_TRUE(
      tools_.FilterMedian8u(nine.Data(), out9.Data(), 3, 3, 3, nine.Stride(), out9.Stride()));
  EXPECT_EQ(out9.At(1, 1), 5);

  // Even window: the upper of the two middle samples; the window reaches right and down.
  TestPlane<uint16_t> four(2, 2, {1, 2, 3, 4});
  TestPlane<uint16_t> out4(2, 2);
  // The window of output (0, 0) is the whole plane {1, 2, 3, 4}; the two middle samples are 2 and
  // 3 and the upper one, 3, is taken. The windows of the other three outputs would pass the right
  // or bottom edge, so these keep 2, 3 and 4.
  ASSERT_TRUE(
      tools_.FilterMedian16u(four.Data(), out4.Data(), 2, 2, 2, four.Stride(), out4.Stride()));
  EXPECT_EQ(Rows(out4), (std::vector<uint16_t>{3, 2, 3, 4}));
}

TEST_F(GenericKernels, MaxEvenWindowCoversOneLeftTwoRight)
{
  // A single bright sample at (5, 5) of an 8 x 8 plane with N = 4: interior outputs whose
  // window (columns x - 1 .. x + 2, rows y - 1 .. y + 2) holds it are 9; the first row and
  // column and the last two rows and columns keep the source.
  TestPlane<uint8_t> src(8, 8);
  src.Fill(0);
  src.At(5, 5) = 9;
  TestPlane<uint8_t> dst(8, 8);
  ASSERT_TRUE(tools_.FilterMax8u(src.Data(), dst.Data(), 8, 8, 4, src.Stride(), dst.Stride()));
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // N = 4 reaches one sample left and two right, so full windows exist for x = 1 to 5 in a
      // width of 8: at x = 5 the window ends at column 7, the last one. The same holds for y.
      const bool interior = x >= 1 && x < 6 && y >= 1 && y < 6;
      // The window holds column 5 when x - 1 <= 5 <= x + 2, which is x = 3 to 6. Because x = 6 is
      // already frame, `interior` cuts this to 3 to 5, leaving a 3 x 3 patch of nines in the
      // result.
      const bool covered = x >= 3 && x <= 6 && y >= 3 && y <= 6;
      const uint8_t want = interior ? (covered ? 9 : 0) : src.At(x, y);
      EXPECT_EQ(dst.At(x, y), want) << x << "," << y;
    }
  }
}

// Covers the two degenerate window sizes: N larger than one side of the plane, and N = 1. In both
// the minimum filter must copy the source and the range filter must give zeros; for N = 1 that is
// simply the minimum, and the maximum less the minimum, of a single sample.
TEST_F(GenericKernels, SmallPlanesCopyOrClear)
{
  std::mt19937 rng(7);
  TestPlane<uint16_t> src(2, 10);
  // Samples start at 1, so the zeros expected from the range filter cannot come from a copied
  // source.
  src.Randomise(rng, 1, 60000);
  struct Case
  {
    const char* name;
    int32_t n;
    bool range;
  };
  for (const Case& c : {Case{"range wider than plane", 3, true}, Case{"range N 1", 1, true},
                        Case{"min wider than plane", 3, false}, Case{"min N 1", 1, false}}) {
    TestPlane<uint16_t> dst(2, 10);
    // A non-zero fill shows that the range filter really writes its zeros; a call that returned
    // true without touching the destination would leave 77 behind.
    dst.Fill(77);
    const bool ok =
        c.range
            ? tools_.FilterRange16u(src.Data(), dst.Data(), 2, 10, c.n, src.Stride(), dst.Stride())
            : tools_.FilterMin16u(src.Data(), dst.Data(), 2, 10, c.n, src.Stride(), dst.Stride());
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(Rows(dst), c.range ? std::vector<uint16_t>(20, 0) : Rows(src)) << c.name;
  }
}

// ---------------------------------------------------------------- convolution

TEST_F(GenericKernels, ConvolutionBoxWithDivisor)
{
  TestPlane<uint8_t> src(5, 5);
  std::mt19937 rng(3);
  src.Randomise(rng, 0, 255);
  TestPlane<uint8_t> dst(5, 5);
  const std::array<int32_t, 9> ones{1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The anchor (-1, -1) puts the 3 x 3 window around the output sample, columns x - 1 to x + 1 and
  // rows y - 1 to y + 1. The divisor 9 is applied to the finished sum. A kernel of equal taps
  // looks the same when turned, so this test says nothing about tap order; the next one does.
  ASSERT_TRUE(tools_.Convolve8u(src.Data(), dst.Data(), 5, 5, ones.data(), 3, 3, 9, -1, -1,
                                src.Stride(), dst.Stride()));
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      // Outputs whose window would leave the plane keep the source sample. With this anchor that
      // is a frame one sample wide on all four sides.
      if (x == 0 || y == 0 || x == 4 || y == 4) {
        EXPECT_EQ(dst.At(x, y), src.At(x, y));
        continue;
      }
      int32_t sum = 0;
      for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t i = -1; i <= 1; ++i) {
          sum += src.At(x + i, y + j);
        }
      }
      // The reference divides the integer sum once, so the fraction is dropped: a sum of 1270
      // gives 141. Dividing each sample before adding would lose up to 8/9 per sample and no
      // longer match.
      EXPECT_EQ(dst.At(x, y), sum / 9);
    }
  }
}

// An asymmetric kernel shows which tap meets which sample. The first tap, 1, meets S(x + 1) and
// the second, 2, meets S(x): 20 + 2 x 10 = 40, then 30 + 2 x 20 = 70, then 200 + 2 x 30 = 260,
// which saturates to 255. Without the turn the first output would be 10 + 2 x 20 = 50.
TEST_F(GenericKernels, ConvolutionTurnsTheKernel)
{
  // {1, 2} with anchor (0, 0): dst(x) = S(x + 1) + 2 S(x); the last column is the source's.
  TestPlane<uint8_t> src(4, 1, {10, 20, 30, 200});
  TestPlane<uint8_t> dst(4, 1);
  const std::array<int32_t, 2> k{1, 2};
  ASSERT_TRUE(tools_.Convolve8u(src.Data(), dst.Data(), 4, 1, k.data(), 2, 1, 1, 0, 0, src.Stride(),
                                dst.Stride()));
  EXPECT_EQ(Rows(dst), (std::vector<uint8_t>{40, 70, 255, 200}));
}

TEST_F(GenericKernels, ConvolutionAccumulatorsAndSaturation)
{
  // 16u: 2 x 65535 x 20000 exceeds 2^31 but fits the 64-bit sum: saturates to 65535.
  TestPlane<uint16_t> s16(2, 1, {65535, 65535});
  TestPlane<uint16_t> d16(2, 1);
  const std::array<int32_t, 2> big{20000, 20000};
  // The sum is 2 x 65535 x 20000 = 2,621,400,000. In a signed 32-bit accumulator it would
  // overflow, and a wrapped negative value would then clamp to 0 instead of 65535.
  ASSERT_TRUE(tools_.Convolve16u(s16.Data(), d16.Data(), 2, 1, big.data(), 2, 1, 1, 0, 0,
                                 s16.Stride(), d16.Stride()));
  EXPECT_EQ(d16.At(0, 0), 65535);

  // 8s: -200 saturates to -128; truncation toward zero for negative sums: -7 / 2 = -3.
  TestPlane<int8_t> s8(2, 1, {-100, -100});
  TestPlane<int8_t> d8(2, 1);
  const std::array<int32_t, 2> ones{1, 1};
  ASSERT_TRUE(tools_.Convolve8s(s8.Data(), d8.Data(), 2, 1, ones.data(), 2, 1, 1, 0, 0, s8.Stride(),
                                d8.Stride()));
  EXPECT_EQ(d8.At(0, 0), -128);
  TestPlane<int16_t> s16s(2, 1, {-4, -3});
  TestPlane<int16_t> d16s(2, 1);
  // -4 + -3 = -7 and the divisor is 2. Integer division drops the fraction and gives -3, where an
  // arithmetic right shift by one would give -4, so the divisor cannot be replaced by a shift even
  // when it is a power of two.
  ASSERT_TRUE(tools_.Convolve16s(s16s.Data(), d16s.Data(), 2, 1, ones.data(), 2, 1, 2, 0, 0,
                                 s16s.Stride(), d16s.Stride()));
  EXPECT_EQ(d16s.At(0, 0), -3);
}

// Fixes both the order and the precision of the float sum. Near 1e8 neighbouring floats are 8
// apart, so adding 3 to 1e8 changes nothing. In the first case the sum starts from S(x + 3): 1e8
// absorbs both threes and -1e8 brings it to 0. In the second, 1e8 and -1e8 cancel first and the
// threes add to 6. Adding in another order or keeping a wider accumulator changes one of these
// results.
TEST_F(GenericKernels, FloatConvolutionSumsInKernelOrderInSinglePrecision)
{
  // Taps meet the samples in reverse; products are added in kernel order, each sum rounded
  // to float. A double sum would give 6 in both cases, the reverse order 0 and 8.
  struct Case
  {
    std::array<float, 4> samples; // S(x) .. S(x + 3)
    float want;
  };
  for (const Case& c :
       {Case{{-1e8f, 3.0f, 3.0f, 1e8f}, 0.0f}, Case{{3.0f, 3.0f, -1e8f, 1e8f}, 6.0f}}) {
    TestPlane<float> src(4, 1, {c.samples[0], c.samples[1], c.samples[2], c.samples[3]});
    TestPlane<float> dst(4, 1);
    const std::array<float, 4> k{1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(tools_.Convolve32f(src.Data(), dst.Data(), 4, 1, k.data(), 4, 1, 0, 0, src.Stride(),
                                   dst.Stride()));
    EXPECT_EQ(dst.At(0, 0), c.want);
    // With four taps in a width of 4, only x = 0 has a full window; from x = 1 on the output is
    // the source sample.
    EXPECT_EQ(dst.At(1, 0), c.samples[1]); // frame from the source
  }
}

// A kernel three wide never fits a plane two wide, so there is no output with a full window and
// the whole plane is treated as frame. The call still succeeds, and the taps of 5 must leave no
// trace in the result.
TEST_F(GenericKernels, ConvolutionKernelLargerThanPlaneCopies)
{
  TestPlane<uint8_t> src(2, 2, {1, 2, 3, 4});
  TestPlane<uint8_t> dst(2, 2);
  const std::array<int32_t, 3> k{5, 5, 5};
  ASSERT_TRUE(tools_.Convolve8u(src.Data(), dst.Data(), 2, 2, k.data(), 3, 1, 1, 1, 0, src.Stride(),
                                dst.Stride()));
  EXPECT_EQ(Rows(dst), Rows(src));
}

// ---------------------------------------------------------------- histogram and look-up

TEST_F(GenericKernels, HistogramAndLookUpStopAtTheirArrays)
{
  TestPlane<uint16_t> src(3, 2, {7, 7, 1, 9, 300, 7});
  // The bins start at -5, so the expected zeros prove that the call clears them before counting
  // rather than adding to what was there.
  std::vector<int32_t> hist(8, -5);
  hist.push_back(1234); // past bins: untouched
  // With 8 bins the samples 9 and 300 have no bin and are left out: 1 is counted once and 7 three
  // times, four samples out of six. The ninth element must stay 1234, since writing bin 8 would
  // already be past the array the caller declared.
  ASSERT_TRUE(tools_.Histogram16u(src.Data(), 3, 2, src.Stride(), hist.data(), 8));
  EXPECT_EQ(hist, (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 3, 1234}));

  // Table entry i is 100 + i, so a replaced sample is easy to tell from a kept one: 7 becomes 107
  // and 1 becomes 101, while 9 and 300 lie past the 8 entries and stay as they are.
  std::vector<uint16_t> table(8);
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<uint16_t>(100 + i);
  }
  // In place; samples past the table keep their value.
  ASSERT_TRUE(
      tools_.Lut16u(src.Data(), src.Data(), table.data(), 8, 3, 2, src.Stride(), src.Stride()));
  EXPECT_EQ(Rows(src), (std::vector<uint16_t>{107, 107, 101, 9, 300, 107}));
}

// Both bounds belong to the range: 10 and 20 count and 0 and 30 do not, which is 2 of 4 samples or
// 50 percent. The return value is the percentage itself, so bad arguments cannot be reported apart
// from it; a null plane and a zero width both give 0.
TEST_F(GenericKernels, PercentInRangeCountsThroughTheInstance)
{
  TestPlane<uint8_t> src(4, 1, {0, 10, 20, 30});
  EXPECT_FLOAT_EQ(tools_.PercentInRange8u(src.Data(), 4, 1, 10, 20, src.Stride()), 50.0f);
  EXPECT_EQ(tools_.PercentInRange8u(nullptr, 4, 1, 10, 20, src.Stride()), 0.0f);
  EXPECT_EQ(tools_.PercentInRange8u(src.Data(), 0, 1, 10, 20, src.Stride()), 0.0f);
}

// ---------------------------------------------------------------- colour

struct Rgb
{
  // Three channel values in plane order. The same type carries RGB, YUV and HLS triples, depending
  // on which conversion it goes into or comes out of. The defaulted equality is what `EXPECT_EQ`
  // uses.
  uint8_t a, b, c;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The casts to int
// matter because `uint8_t` is a character type and would otherwise be streamed as a raw character.
void PrintTo(const Rgb& p, std::ostream* os)
{
  *os << int(p.a) << " " << int(p.b) << " " << int(p.c);
}

using ColourOp = bool (BufferTools::*)(const uint8_t* const*, uint8_t* const*, const int32_t&,
                                       const int32_t&, const int32_t&, const int32_t&);

// Runs a three-plane conversion on a single pixel, with each channel as its own 1 x 1 plane and
// strides of one byte. It returns a value, so it has to use `EXPECT_TRUE`: the fatal `ASSERT_`
// macros need a function returning void. The output starts at zero.
Rgb ConvertOne(BufferTools& tools, ColourOp op, Rgb in)
{
  uint8_t s[3] = {in.a, in.b, in.c};
  uint8_t d[3] = {0, 0, 0};
  const uint8_t* src[3] = {&s[0], &s[1], &s[2]};
  uint8_t* dst[3] = {&d[0], &d[1], &d[2]};
  EXPECT_TRUE((tools.*op)(src, dst, 1, 1, 1, 1));
  return {d[0], d[1], d[2]};
}

// Expected values follow integer arithmetic that drops fractions, so a round trip need not return
// its input: HLS red has lightness 255 / 2 = 127, and going back gives 2 x 127 = 254.
TEST_F(GenericKernels, ColourConversionsGiveTheDocumentedValues)
{
  struct Case
  {
    const char* name;
    ColourOp op;
    Rgb in;
    Rgb want;
  };
  // The entry (128, 64, 32) shows the HLS scale. Lightness is (128 + 32) / 2 = 80, saturation is
  // 96 x 255 / 160 = 153, and hue is (64 - 32) / 96 of a sixth of 255, which is 14.2 and gives 14.
  // A third of the circle is 85, hence green at 85 and blue at 170. With saturation 0 the hue is
  // ignored, so (200, 99, 0) gives grey 99.
  const Case cases[] = {
      {"yuv white", &BufferTools::RgbToYuv, {255, 255, 255}, {254, 128, 128}},
      {"yuv black", &BufferTools::RgbToYuv, {0, 0, 0}, {0, 128, 128}},
      {"yuv red", &BufferTools::RgbToYuv, {255, 0, 0}, {76, 90, 255}},
      {"yuv blue", &BufferTools::RgbToYuv, {0, 0, 255}, {29, 239, 102}},
      {"yuv mixed", &BufferTools::RgbToYuv, {100, 150, 200}, {140, 157, 92}},
      {"rgb grey", &BufferTools::YuvToRgb, {128, 128, 128}, {128, 128, 128}},
      {"hls red", &BufferTools::RgbToHls, {255, 0, 0}, {0, 127, 255}},
      {"hls green", &BufferTools::RgbToHls, {0, 255, 0}, {85, 127, 255}},
      {"hls blue", &BufferTools::RgbToHls, {0, 0, 255}, {170, 127, 255}},
      {"hls white", &BufferTools::RgbToHls, {255, 255, 255}, {0, 255, 0}},
      {"hls mixed", &BufferTools::RgbToHls, {128, 64, 32}, {14, 80, 153}},
      {"rgb from hls red", &BufferTools::HlsToRgb, {0, 127, 255}, {254, 0, 0}},
      {"rgb from hls mixed", &BufferTools::HlsToRgb, {14, 80, 153}, {128, 63, 32}},
      {"rgb from hls grey", &BufferTools::HlsToRgb, {200, 99, 0}, {99, 99, 99}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertOne(tools_, c.op, c.in), c.want) << c.name;
  }
}

TEST_F(GenericKernels, GreyOfBlocksAndRemainder)
{
  // Width 13: one block of eight and five single pixels per row, same formula for all.
  TestPlane<uint8_t> r(13, 2), g(13, 2), b(13, 2), y(13, 2);
  r.Fill(100);
  g.Fill(150);
  b.Fill(200);
  // The changed pixel is the last of the last row, in the part handled one pixel at a time. White
  // gives 254 here, the same luma as in the YUV conversion, and (100, 150, 200) gives 140 there
  // too: 29.9 + 88.05 + 22.8 = 140.75 with the fraction dropped.
  r.At(12, 1) = g.At(12, 1) = b.At(12, 1) = 255;
  const uint8_t* src[3] = {r.Data(), g.Data(), b.Data()};
  ASSERT_TRUE(tools_.RgbToGrey(src, y.Data(), 13, 2, r.Stride(), y.Stride()));
  std::vector<uint8_t> want(26, 140);
  want.back() = 254;
  EXPECT_EQ(Rows(y), want);
}

TEST_F(GenericKernels, YuvTablesBuildOnceUnderConcurrentFirstUse)
{
  // Several threads ask for the tables at once; every one sees them complete.
  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector never reallocates and each thread writes its own
  // element without a lock. The threads hold references to `results` and to the fixture, so all of
  // them must be joined before the test body ends.
  std::vector<Rgb> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([this, &results, i] {
      results[i] = ConvertOne(tools_, &BufferTools::RgbToYuv, {100, 150, 200});
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  for (const Rgb& r : results) {
    EXPECT_EQ(r, (Rgb{140, 157, 92}));
  }
}

TEST_F(GenericKernels, ColourTwistShiftsAndClamps)
{
  // Coefficients are fixed-point numbers scaled by the shift: with a shift of 8, 256 stands for
  // 1.0, so this matrix returns its input.
  const int32_t identity[9] = {256, 0, 0, 0, 256, 0, 0, 0, 256};
  // One row for each outcome: -256 x 40000 is negative and clamps to 0; 512 x 40000 >> 8 = 80000
  // clamps to 65535; and 40000 + 2 + 3 = 40005, shifted by 8, gives 156. The last row also shows
  // that the shift follows the sum, since each small product shifted on its own would lose its low
  // bits.
  const int32_t mixed[9] = {-256, 0, 0, 512, 0, 0, 1, 1, 1};
  uint16_t s[3] = {40000, 2, 3};
  uint16_t d[3] = {};
  const uint16_t* src[3] = {&s[0], &s[1], &s[2]};
  uint16_t* dst[3] = {&d[0], &d[1], &d[2]};
  ASSERT_TRUE(tools_.ColorTwist16u(src, dst, identity, 8, 1, 1, 2, 2));
  EXPECT_EQ(d[0], 40000);
  EXPECT_EQ(d[2], 3);
  ASSERT_TRUE(tools_.ColorTwist16u(src, dst, mixed, 8 + 32, 1, 1, 2, 2)); // shift modulo 32
  EXPECT_EQ(d[0], 0);                                                     // negative clamps
  EXPECT_EQ(d[1], 65535);                                                 // 80000 clamps
  EXPECT_EQ(d[2], 156);                                                   // 40005 >> 8
}

// ---------------------------------------------------------------- two-plane minimum and maximum

TEST_F(GenericKernels, TwoPlaneMinimumAndMaximum)
{
  for (int32_t w : {3, 7, 17}) {
    TestPlane<uint8_t> a(w, 2), b(w, 2), mn(w, 2), mx(w, 2), only(w, 2);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const std::array<uint8_t, 3> as{0, 200, 7};
        const std::array<uint8_t, 3> bs{255, 100, 7};
        a.At(x, y) = as[x % 3];
        b.At(x, y) = bs[x % 3];
      }
    }
    ASSERT_TRUE(tools_.MinMax2Buffers8u(a.Data(), b.Data(), mn.Data(), mx.Data(), w, 2, a.Stride(),
                                        b.Stride(), mn.Stride(), mx.Stride()));
    // The maximum alone and the maximum of the combined call are separate entry points and must
    // agree sample for sample.
    ASSERT_TRUE(tools_.Max2Buffers8u(a.Data(), b.Data(), only.Data(), w, 2, a.Stride(), b.Stride(),
                                     only.Stride()));
    EXPECT_EQ(Rows(only), Rows(mx));
    for (int32_t x = 0; x < w; ++x) {
      const std::array<uint8_t, 3> wantMin{0, 100, 7};
      const std::array<uint8_t, 3> wantMax{255, 200, 7};
      // Row 1 is checked rather than row 0, so a wrong step from one row to the next shows up as
      // well.
      EXPECT_EQ(mn.At(x, 1), wantMin[x % 3]) << "w " << w << " x " << x;
      EXPECT_EQ(mx.At(x, 1), wantMax[x % 3]) << "w " << w << " x " << x;
    }
    EXPECT_TRUE(mn.PaddingIntact() && mx.PaddingIntact());
  }
}

// When both inputs are the same plane, minimum and maximum are each equal to that plane, so every
// output must be an exact copy, in the single and in the combined call.
TEST_F(GenericKernels, TwoPlanesOfTheSameAddressCopy)
{
  TestPlane<uint16_t> a(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  TestPlane<uint16_t> d(5, 2), mn(5, 2), mx(5, 2);
  ASSERT_TRUE(tools_.Min2Buffers16u(a.Data(), a.Data(), d.Data(), 5, 2, a.Stride(), a.Stride(),
                                    d.Stride()));
  EXPECT_EQ(Rows(d), Rows(a));
  ASSERT_TRUE(tools_.MinMax2Buffers16u(a.Data(), a.Data(), mn.Data(), mx.Data(), 5, 2, a.Stride(),
                                       a.Stride(), mn.Stride(), mx.Stride()));
  EXPECT_EQ(Rows(mn), Rows(a));
  EXPECT_EQ(Rows(mx), Rows(a));
}

// ---------------------------------------------------------------- resize

TEST_F(GenericKernels, ResizeWorkedExamples)
{
  {
    // Nearest: positions 0.5, 1.0, ..., 3.5.
    TestPlane<uint8_t> src(4, 1, {10, 20, 30, 40});
    TestPlane<uint8_t> dst(7, 1);
    // The step is 4 / (7 + 1) = 0.5 and output i sits at (i + 1) x 0.5, with the fraction dropped.
    // The indices are 0, 1, 1, 2, 2, 3, 3, so the last position, 3.5, still falls inside the
    // source.
    ASSERT_TRUE(
        tools_.Resize8u(src.Data(), dst.Data(), 4, 1, 7, 1, 2, src.Stride(), dst.Stride(), 0, 255));
    EXPECT_EQ(Rows(dst), (std::vector<uint8_t>{10, 20, 20, 30, 30, 40, 40}));
  }
  {
    // Bilinear: the last column and the last row are source samples at their positions.
    TestPlane<uint16_t> src(2, 2, {0, 100, 100, 200});
    TestPlane<uint16_t> dst(3, 3);
    // The step is (2 - 1) / (3 - 1) = 0.5. The centre is the mean of all four samples, 100. The
    // last column does not interpolate between rows: at row position 0.5 it takes the sample of
    // row 0, 100, not 150. The last row does the same along x, and the corner is the source's
    // corner, 200.
    ASSERT_TRUE(tools_.Resize16u(src.Data(), dst.Data(), 2, 2, 3, 3, 1, src.Stride(), dst.Stride(),
                                 0, 65535));
    EXPECT_EQ(Rows(dst), (std::vector<uint16_t>{0, 50, 100, 50, 100, 100, 100, 100, 200}));
  }
  {
    // Bilinear to a single column takes each row's first sample.
    TestPlane<uint8_t> src(3, 2, {5, 6, 7, 8, 9, 10});
    TestPlane<uint8_t> dst(1, 2);
    ASSERT_TRUE(
        tools_.Resize8u(src.Data(), dst.Data(), 3, 2, 1, 2, 1, src.Stride(), dst.Stride(), 0, 255));
    EXPECT_EQ(Rows(dst), (std::vector<uint8_t>{5, 8}));
  }
}

TEST_F(GenericKernels, BicubicKeepsAConstantPlaneAndHitsSamplesAtZeroFraction)
{
  TestPlane<uint16_t> flat(5, 4);
  flat.Fill(100);
  TestPlane<uint16_t> out(9, 7);
  // On a constant plane the result depends on the weights alone. They must add up to exactly one
  // in the fixed-point arithmetic, at every fraction and at the edges, or some output would drift
  // from 100.
  ASSERT_TRUE(tools_.Resize16u(flat.Data(), out.Data(), 5, 4, 9, 7, 0, flat.Stride(), out.Stride(),
                               0, 65535));
  for (uint16_t v : Rows(out)) {
    EXPECT_EQ(v, 100);
  }
  // Same size: step (n x 8192) / n - (n x 8192) / n^2 is 8192 - 8192 / n, so the first output
  // sits on the first sample exactly.
  std::mt19937 rng(5);
  TestPlane<uint8_t> src(6, 6);
  src.Randomise(rng, 0, 255);
  TestPlane<uint8_t> same(6, 6);
  ASSERT_TRUE(
      tools_.Resize8u(src.Data(), same.Data(), 6, 6, 6, 6, 0, src.Stride(), same.Stride(), 0, 255));
  // Only the first output is compared. For n = 6 the step is 8192 - 1365 = 6827, so the second
  // output sits at 0.83 of a sample and is already a mixture, even though both sizes are equal.
  EXPECT_EQ(same.At(0, 0), src.At(0, 0));
}

// The bounds 16 and 235 must hold for nearest and bilinear as well as for bicubic, although the
// first two cannot leave the range of their own source samples.
TEST_F(GenericKernels, ResizeClampsEveryMode)
{
  std::mt19937 rng(11);
  TestPlane<uint8_t> src(7, 5);
  src.Randomise(rng, 0, 255);
  // The random fill might not reach past the bounds; setting these two corners guarantees samples
  // on both sides of 16 to 235.
  src.At(0, 0) = 0;
  src.At(6, 4) = 255;
  for (int32_t mode : {0, 1, 2}) {
    TestPlane<uint8_t> dst(11, 9);
    ASSERT_TRUE(tools_.Resize8u(src.Data(), dst.Data(), 7, 5, 11, 9, mode, src.Stride(),
                                dst.Stride(), 16, 235));
    for (uint8_t v : Rows(dst)) {
      EXPECT_GE(v, 16) << "mode " << mode;
      EXPECT_LE(v, 235) << "mode " << mode;
    }
    EXPECT_TRUE(dst.PaddingIntact());
  }
}

// In the 3 x 1 to 5 x 3 case the first two output rows interpolate along x in steps of 0.5, giving
// 10, 15, 20, 25, 30. The last row takes source samples at the truncated positions 0, 0, 1, 1, 2,
// hence 10, 10, 20, 20, 30. From the single column, both output rows repeat one sample: row 0 for
// the first and row 2 for the last.
TEST_F(GenericKernels, BilinearFromOneRowOrColumnStaysInsideTheSource)
{
  // A one-row (or one-column) source has no neighbour below (right); the interpolation uses
  // the row (column) itself instead of reading past the plane.
  TestPlane<uint8_t> row(3, 1, {10, 20, 30}, 0);
  TestPlane<uint8_t> wide(5, 3);
  ASSERT_TRUE(
      tools_.Resize8u(row.Data(), wide.Data(), 3, 1, 5, 3, 1, row.Stride(), wide.Stride(), 0, 255));
  EXPECT_EQ(Rows(wide),
            (std::vector<uint8_t>{10, 15, 20, 25, 30, 10, 15, 20, 25, 30, 10, 10, 20, 20, 30}));
  TestPlane<uint8_t> column(1, 3, {10, 20, 30}, 0);
  TestPlane<uint8_t> tall(3, 2);
  ASSERT_TRUE(tools_.Resize8u(column.Data(), tall.Data(), 1, 3, 3, 2, 1, column.Stride(),
                              tall.Stride(), 0, 255));
  EXPECT_EQ(Rows(tall), (std::vector<uint8_t>{10, 10, 10, 30, 30, 30}));
}

// ---------------------------------------------------------------- mirror, rotate, mirrored frame

TEST_F(GenericKernels, MirrorInPlaceEqualsCopying)
{
  std::mt19937 rng(13);
  for (int32_t axis : {1, 2, 3}) {
    // The sizes mix odd and even sides. With an odd side the middle row or column is its own
    // partner, and an in-place exchange must neither skip it nor turn it twice when both axes are
    // mirrored.
    for (auto [w, h] : {std::pair{3, 2}, std::pair{4, 3}, std::pair{5, 5}, std::pair{1, 4}}) {
      TestPlane<uint16_t> src(w, h);
      src.Randomise(rng, 0, 65535);
      TestPlane<uint16_t> copy(w, h);
      // The copying call has to come first, because the in-place call after it overwrites `src`,
      // which is then compared with the copy.
      ASSERT_TRUE(
          tools_.Mirror16u(src.Data(), copy.Data(), w, h, axis, src.Stride(), copy.Stride()));
      ASSERT_TRUE(tools_.Mirror16u(src.Data(), src.Data(), w, h, axis, src.Stride(), src.Stride()));
      EXPECT_EQ(Rows(src), Rows(copy)) << "axis " << axis << " " << w << "x" << h;
    }
  }
  TestPlane<uint16_t> p(3, 2, {1, 2, 3, 4, 5, 6});
  // Axis code 3 mirrors both ways, which reverses the samples of the plane and gives the same
  // result as two quarter turns in the rotation test below.
  ASSERT_TRUE(tools_.Mirror16u(p.Data(), p.Data(), 3, 2, 3, p.Stride(), p.Stride()));
  EXPECT_EQ(Rows(p), (std::vector<uint16_t>{6, 5, 4, 3, 2, 1}));
}

// The source rows are 1 2 3 and 4 5 6. One turn is anticlockwise: the last column, 3 6, becomes
// the first row. Three turns are clockwise: the first column read upwards, 4 1, becomes the first
// row. For odd turns the destination has width and height exchanged, while the call still takes
// the size of the source.
TEST_F(GenericKernels, RotateQuarterTurns)
{
  struct Case
  {
    int32_t turns;
    int32_t w, h;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {1, 2, 3, {3, 6, 2, 5, 1, 4}},
      {2, 3, 2, {6, 5, 4, 3, 2, 1}},
      {3, 2, 3, {4, 1, 5, 2, 6, 3}},
  };
  for (const Case& c : cases) {
    TestPlane<uint8_t> src(3, 2, {1, 2, 3, 4, 5, 6});
    TestPlane<uint8_t> dst(c.w, c.h);
    ASSERT_TRUE(tools_.Rotate8u(src.Data(), dst.Data(), 3, 2, c.turns, src.Stride(), dst.Stride()));
    EXPECT_EQ(Rows(dst), c.want) << "turns " << c.turns;
    EXPECT_TRUE(dst.PaddingIntact());
  }
}

// The samples outside the margins, 3 4 5 6, are the source of the frame; what the margins held
// before is ignored. With flag 1 the margin mirrors them including the edge sample, so the left
// side reads 4 3. With flag 0 the two nearest interior samples are repeated in their own order, so
// the left side reads 3 4 and the right side 5 6.
TEST_F(GenericKernels, MirroredFrameReflectsOrRepeats)
{
  // Row a..h (1..8) with margins 2 left and right, in place.
  for (const auto& [flag, want] :
       {std::pair<uint8_t, std::vector<uint8_t>>{1, {4, 3, 3, 4, 5, 6, 6, 5}},
        std::pair<uint8_t, std::vector<uint8_t>>{0, {3, 4, 3, 4, 5, 6, 5, 6}}}) {
    TestPlane<uint8_t> p(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(
        tools_.MirrorBorder8u(p.Data(), p.Data(), 8, 1, 2, 2, 0, 0, flag, p.Stride(), p.Stride()));
    EXPECT_EQ(Rows(p), want) << "flag " << int(flag);
  }
  // The interior of another destination is never written.
  TestPlane<uint16_t> src(4, 4);
  src.Fill(9);
  TestPlane<uint16_t> dst(4, 4);
  dst.Fill(1);
  // With separate planes the twelve frame samples come from the source and become 9, while the
  // four inner ones keep the 1 they were filled with. A caller that needs the interior as well
  // must copy it itself.
  ASSERT_TRUE(tools_.MirrorBorder16u(src.Data(), dst.Data(), 4, 4, 1, 1, 1, 1, 1, src.Stride(),
                                     dst.Stride()));
  EXPECT_EQ(Rows(dst), (std::vector<uint16_t>{9, 9, 9, 9, 9, 1, 1, 9, 9, 1, 1, 9, 9, 9, 9, 9}));
}

// ---------------------------------------------------------------- arithmetic

struct ArithCase
{
  // One row of the arithmetic table. Operands and results are held as `int64_t` so that a single
  // table serves the signed and unsigned 8- and 16-bit operations; the wrapper in `run` converts
  // them to the sample type. For operations with a constant, `b` is that constant.
  const char* name;
  std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)> run; // (a, b) -> result
  int64_t a, b, want;
};

// One-sample planes of the given types through a two-plane operation.
template <class T>
std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)>
Two(bool (BufferTools::*op)(const T*, const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                            const int32_t&, const int32_t&))
{
  // The planes are single locals, so the strides of 2 bytes merely have to cover one sample; that
  // is enough for 8 and 16 bits alike. The result is widened after the call, which keeps the sign
  // of signed types. The wrappers below work the same way.
  return [op](BufferTools& t, int64_t a, int64_t b, int64_t& out) {
    T x = static_cast<T>(a), y = static_cast<T>(b), d = 0;
    const bool ok = (t.*op)(&x, &y, &d, 1, 1, 2, 2, 2);
    out = d;
    return ok;
  };
}

// As `Two`, for operations that add a fixed offset to the sum or difference before clamping. The
// offset is captured when the table is built, so the table keeps two operands per row.
template <class T>
std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)>
Offset(bool (BufferTools::*op)(const T*, const T*, T*, const int32_t&, const int32_t&,
                               const int32_t&, const int32_t&, const int32_t&, const int32_t&),
       int32_t offset)
{
  return [op, offset](BufferTools& t, int64_t a, int64_t b, int64_t& out) {
    T x = static_cast<T>(a), y = static_cast<T>(b), d = 0;
    const bool ok = (t.*op)(&x, &y, &d, offset, 1, 1, 2, 2, 2);
    out = d;
    return ok;
  };
}

template <class T>
std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)>
Constant(bool (BufferTools::*op)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                 const int32_t&, const int32_t&))
{
  return [op](BufferTools& t, int64_t a, int64_t c, int64_t& out) {
    T x = static_cast<T>(a), d = 0;
    // The constant is passed as `int32_t` and not narrowed to the sample type first. Otherwise
    // 70000 would reach a 16-bit addition as 4464 and the saturation case would test nothing.
    const bool ok = (t.*op)(&x, &d, static_cast<int32_t>(c), 1, 1, 2, 2);
    out = d;
    return ok;
  };
}

template <class T>
std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)>
Product(bool (BufferTools::*op)(const T*, const T*, T*, int32_t, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&),
        int32_t shift)
{
  // The shift is captured separately from the operands and handed on unchanged, so values of 32
  // and above reach the operation and show how it reduces them.
  return [op, shift](BufferTools& t, int64_t a, int64_t b, int64_t& out) {
    T x = static_cast<T>(a), y = static_cast<T>(b), d = 0;
    const bool ok = (t.*op)(&x, &y, &d, shift, 1, 1, 2, 2, 2);
    out = d;
    return ok;
  };
}

template <class T>
std::function<bool(BufferTools&, int64_t, int64_t, int64_t&)>
ConstProduct(bool (BufferTools::*op)(const T*, T*, int32_t, int32_t, const int32_t&, const int32_t&,
                                     const int32_t&, const int32_t&),
             int32_t shift)
{
  return [op, shift](BufferTools& t, int64_t a, int64_t c, int64_t& out) {
    T x = static_cast<T>(a), d = 0;
    // The constant keeps its full 32 bits here too; the case with 0x103 relies on that to show
    // what the operation does with the higher bits.
    const bool ok = (t.*op)(&x, &d, static_cast<int32_t>(c), shift, 1, 1, 2, 2);
    out = d;
    return ok;
  };
}

// Offsets take part before clamping: 200 + 50 - 300 = -50 gives 0, and 10 - 20 + 128 gives 118,
// where clamping the difference first would give 128. Products with a constant drop the fraction:
// 255 x 128 / 256 = 127.5 gives 127. The 8-bit form uses the low 8 bits of the constant, so 2 x
// 0x103 is 2 x 3 = 6.
TEST_F(GenericKernels, ArithmeticSaturatesAndRounds)
{
  using B = BufferTools;
  // Products of two planes round to nearest with halves going down: 384 / 256 = 1.5 gives 1, but
  // 385 / 256 gives 2. At shift 31 the rounding term takes 65535 x 65535 past 32 bits, so the sum
  // needs a wider type to reach 2. Shift 33 acts as 1, and 9 / 2 gives 4. For signed samples -22 /
  // 4 = -5.5 goes down to -6, not toward zero.
  const ArithCase cases[] = {
      {"Add8u over", Two<uint8_t>(&B::Add8u), 200, 100, 255},
      {"Add8u exact", Two<uint8_t>(&B::Add8u), 200, 55, 255},
      {"Add16u over", Two<uint16_t>(&B::Add16u), 65000, 1000, 65535},
      {"Sub8u under", Two<uint8_t>(&B::Sub8u), 100, 200, 0},
      {"Sub16u", Two<uint16_t>(&B::Sub16u), 60000, 1, 59999},
      {"AbsDiff8u", Two<uint8_t>(&B::AbsDiff8u), 3, 250, 247},
      {"AbsDiff16u", Two<uint16_t>(&B::AbsDiff16u), 65535, 0, 65535},
      {"AddOffset8u", Offset<uint8_t>(&B::AddOffset8u, -300), 200, 50, 0},
      {"AddOffset16u", Offset<uint16_t>(&B::AddOffset16u, 10), 65530, 0, 65535},
      {"SubOffset8u", Offset<uint8_t>(&B::SubOffset8u, 128), 10, 20, 118},
      {"SubOffset16u under", Offset<uint16_t>(&B::SubOffset16u, 5), 0, 6, 0},
      {"AddConst8u under", Constant<uint8_t>(&B::AddConst8u), 10, -20, 0},
      {"AddConst16u over", Constant<uint16_t>(&B::AddConst16u), 1, 70000, 65535},
      {"AddConst8s to 0", Constant<int8_t>(&B::AddConst8s), -100, 100, 0},
      {"AddConst8s over", Constant<int8_t>(&B::AddConst8s), 100, 100, 127},
      {"AddConst8s under", Constant<int8_t>(&B::AddConst8s), -100, -100, -128},
      {"AddConst16s under", Constant<int16_t>(&B::AddConst16s), -32000, -1000, -32768},
      {"AddConst16s over", Constant<int16_t>(&B::AddConst16s), 32000, 1000, 32767},
      {"MulConst8u", ConstProduct<uint8_t>(&B::MulConst8u, 8), 255, 128, 127},
      {"MulConst8u low bits", ConstProduct<uint8_t>(&B::MulConst8u, 0), 2, 0x103, 6},
      {"MulConst8u over", ConstProduct<uint8_t>(&B::MulConst8u, 0), 200, 2, 255},
      {"MulConst16u 32-bit", ConstProduct<uint16_t>(&B::MulConst16u, 16), 65535, 65535, 65534},
      {"Mul8u rounds", Product<uint8_t>(&B::Mul8u, 8), 200, 128, 100},
      {"Mul8u halves down", Product<uint8_t>(&B::Mul8u, 8), 24, 16, 1},
      {"Mul8u above half up", Product<uint8_t>(&B::Mul8u, 8), 5, 77, 2},
      {"Mul8u no shift", Product<uint8_t>(&B::Mul8u, 0), 3, 4, 12},
      {"Mul8u over", Product<uint8_t>(&B::Mul8u, 1), 255, 255, 255},
      {"Mul16u 33 bits", Product<uint16_t>(&B::Mul16u, 16), 65535, 65535, 65534},
      {"Mul16u shift 31", Product<uint16_t>(&B::Mul16u, 31), 65535, 65535, 2},
      {"Mul16u shift mod 32", Product<uint16_t>(&B::Mul16u, 32 + 1), 3, 3, 4},
      {"Mul16s arithmetic shift", Product<int16_t>(&B::Mul16s, 2), -11, 2, -6},
      {"Mul16s over", Product<int16_t>(&B::Mul16s, 0), -32768, -32768, 32767},
      {"Mul16s under", Product<int16_t>(&B::Mul16s, 1), -32768, 32767, -32768},
  };
  for (const ArithCase& c : cases) {
    int64_t out = -1;
    ASSERT_TRUE(c.run(tools_, c.a, c.b, out)) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST_F(GenericKernels, ArithmeticIdentitiesAndFloats)
{
  TestPlane<uint16_t> src(9, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  TestPlane<uint16_t> dst(9, 2);
  // Factor 4 with shift 2 multiplies by one, so the plane must come back unchanged.
  ASSERT_TRUE(tools_.MulConst16u(src.Data(), dst.Data(), 4, 2, 9, 2, src.Stride(), dst.Stride()));
  EXPECT_EQ(Rows(dst), Rows(src));
  ASSERT_TRUE(tools_.XorConst16u(src.Data(), dst.Data(), 0x8000, 9, 2, src.Stride(), dst.Stride()));
  EXPECT_EQ(dst.At(0, 0), 0x8000);
  ASSERT_TRUE(tools_.AbsDiff16u(src.Data(), src.Data(), dst.Data(), 9, 2, src.Stride(),
                                src.Stride(), dst.Stride()));
  EXPECT_EQ(Rows(dst), std::vector<uint16_t>(18, 0));
  EXPECT_TRUE(dst.PaddingIntact());
  // A plane less itself is zero everywhere, but that does not excuse the arguments: a width of 0
  // still fails.
  EXPECT_FALSE(tools_.AbsDiff16u(src.Data(), src.Data(), dst.Data(), 0, 2, src.Stride(),
                                 src.Stride(), dst.Stride()));

  const float inf = std::numeric_limits<float>::infinity();
  TestPlane<float> a(3, 1, {1.5f, inf, -2.0f});
  TestPlane<float> b(3, 1, {0.25f, 1.0f, 4.0f});
  TestPlane<float> f(3, 1);
  // Float results are neither clamped nor rounded to integers, so infinity stays infinity. The
  // other operands are exact in binary, which is why plain equality is enough. The strides are 0
  // in these calls and must be accepted; with a single row there is no step to a next one.
  ASSERT_TRUE(tools_.Sub32f(a.Data(), b.Data(), f.Data(), 3, 1, 0, 0, 0));
  EXPECT_EQ(Rows(f), (std::vector<float>{1.25f, inf, -6.0f}));
  ASSERT_TRUE(tools_.Mul32f(a.Data(), b.Data(), f.Data(), 3, 1, 0, 0, 0));
  EXPECT_EQ(Rows(f), (std::vector<float>{0.375f, inf, -8.0f}));
  // Factor 1 here and constant 0 below leave every sample as it is, infinity included.
  ASSERT_TRUE(tools_.MulConst32f(a.Data(), f.Data(), 1.0f, 3, 1, 0, 0));
  EXPECT_EQ(Rows(f), Rows(a));
  ASSERT_TRUE(tools_.AddConst32f(a.Data(), f.Data(), 0.0f, 3, 1, 0, 0));
  EXPECT_EQ(Rows(f), Rows(a));
  ASSERT_TRUE(tools_.AddConst32f(a.Data(), f.Data(), 0.5f, 3, 1, 0, 0));
  EXPECT_EQ(Rows(f), (std::vector<float>{2.0f, inf, -1.5f}));
  // Not-a-number passes through the float forms.
  TestPlane<float> n(1, 1, {std::numeric_limits<float>::quiet_NaN()});
  ASSERT_TRUE(tools_.Add32f(n.Data(), b.Data(), f.Data(), 1, 1, 0, 0, 0));
  // Not-a-number compares unequal to everything, itself included, so it has to be tested with
  // `isnan`.
  EXPECT_TRUE(std::isnan(f.At(0, 0)));
}

// ---------------------------------------------------------------- 8 x 8 DCT

TEST_F(GenericKernels, DctDocumentedBlocks)
{
  std::array<int16_t, 64> block;
  std::array<int16_t, 64> coef;
  block.fill(100);
  ASSERT_TRUE(tools_.Dct8x8Fwd16s(block.data(), coef.data()));
  // The transform is scaled so that the first coefficient is the sum of the block divided by 8: 64
  // x 100 / 8 = 800. A constant block has no other content, so the rest are 0 and the inverse
  // returns the block exactly.
  EXPECT_EQ(coef[0], 800);
  for (size_t i = 1; i < 64; ++i) {
    EXPECT_EQ(coef[i], 0) << i;
  }
  std::array<int16_t, 64> back;
  ASSERT_TRUE(tools_.Dct8x8Inv16s(coef.data(), back.data()));
  EXPECT_EQ(back, block);

  // Fills the block with the first horizontal cosine, the same in each row. Its energy falls on
  // `coef[1]`, which fixes the layout: horizontal frequency runs along the index. The value is 100
  // x 4 x 0.5 x sqrt(8) = 565.7, rounded to 566.
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      block[y * 8 + x] =
          static_cast<int16_t>(std::lround(100.0 * std::cos((2 * x + 1) * M_PI / 16)));
    }
  }
  ASSERT_TRUE(tools_.Dct8x8Fwd16s(block.data(), coef.data()));
  EXPECT_EQ(coef[1], 566);

  // Negative samples become 0; in 8 bits, samples above 255 become 255.
  coef.fill(0);
  // -800 / 8 is -100 for each sample, which the inverse raises to 0 even though the output type is
  // signed. Further down, 2400 / 8 = 300 is cut to 255 in the 8-bit form.
  coef[0] = -800;
  ASSERT_TRUE(tools_.Dct8x8Inv16s(coef.data(), back.data()));
  EXPECT_EQ(back, (std::array<int16_t, 64>{}));
  coef[0] = 2400;
  TestPlane<uint8_t> out(8, 8);
  ASSERT_TRUE(tools_.Dct8x8Inv8u(coef.data(), out.Data(), out.Stride()));
  EXPECT_EQ(Rows(out), std::vector<uint8_t>(64, 255));
  EXPECT_TRUE(out.PaddingIntact());

  TestPlane<uint8_t> in(8, 8);
  in.Fill(100);
  ASSERT_TRUE(tools_.Dct8x8Fwd8u(in.Data(), coef.data(), in.Stride()));
  EXPECT_EQ(coef[0], 800);
}

// ---------------------------------------------------------------- malformed arguments

// Each case makes one call with one bad argument against an 8 x 4 destination filled with a
// sentinel; the call must fail and leave the destination as it was.
struct BadCall
{
  const char* name;
  std::function<bool(BufferTools&, const uint8_t*, uint8_t*, const uint16_t*, uint16_t*,
                     int32_t)>
      call; // (tools, src8, dst8, src16, dst16, dst stride in samples)
};

TEST_F(GenericKernels, MalformedArgumentsFailAndWriteNothing)
{
  constexpr int32_t W = 8, H = 4;
  const int32_t k3[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int32_t twist[9] = {256, 0, 0, 0, 256, 0, 0, 0, 256};
  // Strides are in bytes. `s8` and `s16` leave three samples of slack after a row of W; `short8`
  // and `short16` are one sample less than a row, 7 and 14 bytes for W = 8, the largest
  // sample-aligned strides that must still be refused.
  const int32_t s8 = W + 3, s16 = 2 * (W + 3), short8 = W - 1, short16 = 2 * W - 2;
  const BadCall cases[] =
      {
          {"box null src", [&](BufferTools& t, auto, auto d, auto, auto,
                               int32_t) { return t.FilterBox8u(nullptr, d, W, H, 3, s8, s8); }},
          {"median same plane", [&](BufferTools& t, auto, auto d, auto, auto,
                                    int32_t) { return t.FilterMedian8u(d, d, W, H, 3, s8, s8); }},
          {"min short source stride",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.FilterMin8u(s, d, W, H, 3, short8, s8);
           }},
          {"range16 short destination stride",
           [&](BufferTools& t, auto, auto, auto s, auto d, int32_t) {
             // N = 5 is larger than the height of 4, a size at which the range filter would
             // otherwise just clear the destination. The stride must be checked before that
             // shortcut.
             return t.FilterRange16u(s, d, W, H, 5, s16, short16);
           }},
          {"convolve null kernel",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Convolve8u(s, d, W, H, nullptr, 3, 3, 1, -1, -1, s8, s8);
           }},
          {"convolve zero divisor",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Convolve8u(s, d, W, H, k3, 3, 3, 0, -1, -1, s8, s8);
           }},
          {"convolve16 negative divisor",
           [&](BufferTools& t, auto, auto, auto s, auto d, int32_t) {
             return t.Convolve16u(s, d, W, H, k3, 3, 3, -9, -1, -1, s16, s16);
           }},
          {"convolve same plane",
           [&](BufferTools& t, auto, auto d, auto, auto, int32_t) {
             // A convolution cannot run in place, because later outputs still need source samples
             // that earlier outputs would have overwritten.
             return t.Convolve8u(d, d, W, H, k3, 3, 3, 1, -1, -1, s8, s8);
           }},
          {"lut null table", [&](BufferTools& t, auto s, auto d, auto, auto,
                                 int32_t) { return t.Lut8u(s, d, nullptr, 256, W, H, s8, s8); }},
          {"lut short stride",
           [&](BufferTools& t, auto, auto, auto s, auto d, int32_t) {
             static const uint16_t table[4] = {};
             return t.Lut16u(s, d, table, 4, W, H, s16, short16);
           }},
          {"yuv null plane",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             // Only the middle plane is null, so each entry of the pointer array has to be
             // checked, not just the array or its first plane.
             const uint8_t* src[3] = {s, nullptr, s};
             uint8_t* dst[3] = {d, d, d};
             return t.RgbToYuv(src, dst, W, H, s8, s8);
           }},
          {"grey null destination",
           [&](BufferTools& t, auto s, auto, auto, auto, int32_t) {
             const uint8_t* src[3] = {s, s, s};
             return t.RgbToGrey(src, nullptr, W, H, s8, s8);
           }},
          {"twist null matrix",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             const uint8_t* src[3] = {s, s, s};
             uint8_t* dst[3] = {d, d, d};
             return t.ColorTwist8u(src, dst, nullptr, 8, W, H, s8, s8);
           }},
          {"twist null destination plane",
           [&](BufferTools& t, auto, auto, auto s, auto d, int32_t) {
             const uint16_t* src[3] = {s, s, s};
             // The first destination plane is valid. Checking each plane as it is reached would
             // already have written that one, so all pointers must be checked before any output.
             uint16_t* dst[3] = {d, nullptr, d};
             return t.ColorTwist16u(src, dst, twist, 8, W, H, s16, s16);
           }},
          {"max2 null b",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Max2Buffers8u(s, nullptr, d, W, H, s8, s8, s8);
           }},
          {"minmax2 short stride",
           [&](BufferTools& t, auto, auto, auto s, auto d, int32_t) {
             // The second source starts one sample later, so the two inputs have different
             // addresses and the copy path for equal planes is not what gets tested. The short
             // stride belongs to the last output, the maximum.
             return t.MinMax2Buffers16u(s, s + 1, d, d, W, H, s16, s16, s16, short16);
           }},
          {"resize code 3",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Resize8u(s, d, W, H, W, H, 3, s8, s8, 0, 255);
           }},
          {"resize empty destination",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Resize8u(s, d, W, H, 0, H, 0, s8, s8, 0, 255);
           }},
          {"resize same plane",
           [&](BufferTools& t, auto, auto, auto, auto d, int32_t) {
             // Equal sizes and the same plane would be a plain identity, but resizing in place is
             // refused regardless.
             return t.Resize16u(d, d, W, H, W, H, 1, s16, s16, 0, 65535);
           }},
          {"bilinear bounds out of order",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             return t.Resize8u(s, d, W, H, W, H, 1, s8, s8, 200, 100);
           }},
          {"nearest bounds out of order",
           [&](BufferTools& t, auto, auto, auto s, auto d,
               int32_t) { return t.Resize16u(s, d, W, H, W, H, 2, s16, s16, 4000, 3000); }},
          {"nearest source too wide",
           [&](BufferTools& t, auto s, auto d, auto, auto,
               int32_t) { return t.Resize8u(s, d, 0x10000, 1, W, H, 2, 0x10000, s8, 0, 255); }},
          {"rotate in place", [&](BufferTools& t, auto, auto d, auto, auto,
                                  int32_t) { return t.Rotate8u(d, d, W, H, 1, s8, s8); }},
          {"rotate code 4", [&](BufferTools& t, auto s, auto d, auto, auto,
                                int32_t) { return t.Rotate8u(s, d, W, H, 4, s8, s8); }},
          {"rotate turned stride short",
           [&](BufferTools& t, auto, auto, auto s, auto d,
               int32_t) { return t.Rotate16u(s, d, W, H, 3, s16, 2 * H - 2); }},
          {"mirror axis -1", [&](BufferTools& t, auto s, auto d, auto, auto,
                                 int32_t) { return t.Mirror8u(s, d, W, H, -1, s8, s8); }},
          {"mirror zero width", [&](BufferTools& t, auto, auto, auto s, auto d,
                                    int32_t) { return t.Mirror16u(s, d, 0, H, 1, s16, s16); }},
          {"mirror border margins too large",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             // The interior is 4 - 2 - 1 = 1 row high and cannot supply a margin of 2 rows. The
             // rule is that the height must be at least both margins plus the larger of them.
             return t.MirrorBorder8u(s, d, W, H, 1, 1, 2, 1, 1, s8, s8); // 4 < 2 + 1 + 2
           }},
          {"add null a", [&](BufferTools& t, auto s, auto d, auto, auto,
                             int32_t) { return t.Add8u(nullptr, s, d, W, H, s8, s8, s8); }},
          {"mul16u short stride",
           [&](BufferTools& t, auto, auto, auto s, auto d,
               int32_t) { return t.Mul16u(s, s, d, 4, W, H, short16, s16, s16); }},
          {"addconst identity still checks",
           [&](BufferTools& t, auto s, auto d, auto, auto, int32_t) {
             // Adding 0 amounts to a copy, yet the short source stride must still be refused, so
             // the argument checks come before any shortcut for a neutral constant.
             return t.AddConst8u(s, d, 0, W, H, short8, s8);
           }},
          {"absdiff negative height",
           [&](BufferTools& t, auto s, auto d, auto, auto,
               int32_t) { return t.AbsDiff8u(s, s, d, W, -1, s8, s8, s8); }},
          {"dct null output", [&](BufferTools& t, auto s, auto, auto, auto,
                                  int32_t) { return t.Dct8x8Fwd8u(s, nullptr, s8); }},
      };
  std::mt19937 rng(17);
  for (const BadCall& c : cases) {
    // New planes for each case, so one case cannot disturb the next. They are larger than W x H: a
    // walk of 4 rows at a stride of W + 3 samples spans 3 x 11 + 8 = 41 samples, and each plane
    // holds at least 60. A call that ran by mistake would therefore write where the comparison
    // sees it.
    TestPlane<uint8_t> src8(W + 2, H + 2), dst8(W + 2, H + 2);
    TestPlane<uint16_t> src16(W + 2, H + 2), dst16(W + 2, H + 2);
    src8.Randomise(rng, 0, 255);
    src16.Randomise(rng, 0, 65535);
    dst8.Fill(0x5A);
    dst16.Fill(0x5A5A);
    // Both destinations are recorded before the call and compared whole afterwards, whichever
    // sample type the case uses, so a partial write is caught as well as a complete one.
    const std::vector<uint8_t> before8 = dst8.Bytes();
    const std::vector<uint8_t> before16 = dst16.Bytes();
    EXPECT_FALSE(c.call(tools_, src8.Data(), dst8.Data(), src16.Data(), dst16.Data(), W)) << c.name;
    EXPECT_TRUE(dst8.Bytes() == before8) << c.name;
    EXPECT_TRUE(dst16.Bytes() == before16) << c.name;
  }
}

} // namespace
