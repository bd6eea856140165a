/*
 * Checks the plane operations behind the panoramic background flattening: resampling, averaging,
 * Gaussian kernels, convolution, scaled smoothing and the flattening that combines them. Small
 * cases with values worked out by hand come first. Two slow reference functions then compute
 * single samples straight from the definitions, and the library's whole-plane results must equal
 * them exactly. The flattening is compared in the same way with two separate smoothings, and a
 * last test uses kernels with very large sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "foundations/processing/filters/PanoramicImageOperations.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Set;

// Uses linear ramps, on which an interpolated value directly reveals the source position that was
// read.
TEST(PanoramicImageOperations, ResampleReducesAtCentresAndEnlargesWithBorderRules)
{
  // Source value 100 x column: a reduction reads columns (i + 0.5) x 16.67.
  auto big = Make(100, 100, 1, 16);
  auto small = Make(6, 6, 1, 16);
  auto back = Make(100, 100, 1, 16);
  ASSERT_TRUE(big && small && back);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      Set(*big, 0, x, y, 100u * x);
    }
  }
  // A reduction reads one interpolated point per output sample and does not average the block it
  // covers. Column 1 reads 1.5 x 16.67 = 25 and gives 2500.
  ASSERT_TRUE(ResamplePlane(small.get(), big.get(), 0));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Get(*small, 0, i, 3), static_cast<uint32_t>(std::floor(100 * (i + 0.5) * 100 / 6.0)))
        << i;
  }
  EXPECT_EQ(Get(*small, 0, 0, 0), 833u) << "column 8.33";

  // Back up: columns i x 0.06 - 0.5; the first nine are negative and take column 0 alone.
  auto six = Make(6, 6, 1, 16);
  ASSERT_TRUE(six);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      Set(*six, 0, x, y, 100u * x + 1000u * y);
    }
  }
  ASSERT_TRUE(ResamplePlane(back.get(), six.get(), 0));
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(Get(*back, 0, i, 0), 0u) << "column " << i;
  }
  // Column 9 lies at 9 x 0.06 - 0.5 = 0.04, so it takes 0.04 of the step of 100, which is 4. The
  // same position down the rows takes 0.04 of 1000.
  EXPECT_EQ(Get(*back, 0, 9, 0), 4u) << "column 0.04";
  EXPECT_EQ(Get(*back, 0, 0, 9), 40u) << "row 0.04 in column 0";
  // Position 99 x 0.06 - 0.5 = 5.44 is past the last centre on both axes, so there is no neighbour
  // to blend with and sample (5, 5) is taken as it is.
  EXPECT_EQ(Get(*back, 0, 99, 99), 5500u) << "the last sample itself";
  // Row 50 lies at 2.5, which gives 500 + 2500 = 3000.
  EXPECT_EQ(Get(*back, 0, 99, 50),
            500u + static_cast<uint32_t>(std::floor(1000 * (50 * 0.06 - 0.5))))
      << "the last column interpolates vertically only";

  auto eight = Make(6, 6, 1, 8);
  ASSERT_TRUE(eight);
  EXPECT_FALSE(ResamplePlane(eight.get(), big.get(), 0)) << "containers differ";
}

// The pair 3 and 4 gives (3 + 4 + 1) / 2 = 4. The pair 255 and 254 sums to 509, beyond 8 bits, so
// the addition has to be done in a wider type to give 255.
TEST(PanoramicImageOperations, AverageRoundsHalvesUp)
{
  auto a = Make(2, 1, 1, 8);
  auto b = Make(2, 1, 1, 8);
  auto d = Make(2, 1, 1, 8);
  auto wide = Make(3, 1, 1, 8);
  ASSERT_TRUE(a && b && d && wide);
  Set(*a, 0, 0, 0, 3);
  Set(*b, 0, 0, 0, 4);
  Set(*a, 0, 1, 0, 255);
  Set(*b, 0, 1, 0, 254);
  ASSERT_TRUE(AveragePlanes(d.get(), b.get(), a.get(), 0));
  EXPECT_EQ(Get(*d, 0, 0, 0), 4u);
  EXPECT_EQ(Get(*d, 0, 1, 0), 255u);
  // A destination of another width is refused.
  EXPECT_FALSE(AveragePlanes(wide.get(), b.get(), a.get(), 0));
}

// Covers an odd and an even size, since an even kernel has no centre tap and its symmetry must
// still hold.
TEST(PanoramicImageOperations, GaussianKernelIsSymmetricAndNormalised)
{
  VXConvolutionKernel k;
  const int32_t total = 1000000;
  for (int32_t size : {3, 16}) {
    const int32_t spread = size == 3 ? 60 : 320;
    ASSERT_TRUE(MakeGaussianKernel(&size, &spread, &k, &total));
    ASSERT_EQ(k.GetWidth(), size);
    const int32_t* taps = k.GetTaps();
    int64_t sum = 0;
    for (int32_t j = 0; j < size; ++j) {
      for (int32_t i = 0; i < size; ++i) {
        sum += taps[j * size + i];
        // Equality across the diagonal and through the centre together make the kernel the same
        // along both axes and in both directions.
        EXPECT_EQ(taps[j * size + i], taps[i * size + j]);
        EXPECT_EQ(taps[j * size + i], taps[(size - 1 - j) * size + (size - 1 - i)]);
      }
    }
    // The integer taps may fall short of the requested total, but by less than one unit per tap:
    // for size 3 the sum lies above 999991.
    EXPECT_LE(sum, total);
    EXPECT_GT(sum, total - size * size);
    // The divisor is the sum actually reached, not the requested total, so that a flat area keeps
    // its level after division.
    EXPECT_EQ(k.GetDivisor(), sum);
  }
}

TEST(PanoramicImageOperations, SmoothingBordersFadeOrTakeTheMean)
{
  auto source = Make(64, 64, 1, 16);
  auto destination = Make(64, 64, 1, 16);
  ASSERT_TRUE(source && destination);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      Set(*source, 0, x, y, 1000);
    }
  }
  VXConvolutionKernel k;
  const int32_t size = 3;
  const int32_t spread = 60;
  const int32_t total = 1000000;
  ASSERT_TRUE(MakeGaussianKernel(&size, &spread, &k, &total));
  const float one = 1.0f;
  // At scale 1 a corner has just four of the nine kernel positions inside the plane. The other
  // five add nothing, so the constant 1000 darkens there but not in the interior.
  ASSERT_TRUE(SmoothScaled(source.get(), &one, destination.get(), &k, 0));
  EXPECT_LT(Get(*destination, 0, 0, 0), 900u) << "terms outside dropped";
  EXPECT_GE(Get(*destination, 0, 30, 30), 998u);
  const float quarter = 0.25f;
  ASSERT_TRUE(SmoothScaled(source.get(), &quarter, destination.get(), &k, 0));
  // At a scale below 1 the positions outside count as the plane's mean, here 1000, so the corner
  // keeps its level. The limit of 998 leaves room for values cut to integers.
  EXPECT_GE(Get(*destination, 0, 0, 0), 998u) << "outside terms take the mean";
  // The scale must be above 0 and at most 1.
  for (float bad : {0.0f, 1.5f}) {
    EXPECT_FALSE(SmoothScaled(source.get(), &bad, destination.get(), &k, 0));
  }
}

// On a constant image both smoothings give about 3000, so the result is (3000 + 4096 - 3000) / 2 =
// 2048 whatever the input level was.
TEST(PanoramicImageOperations, FlattenedConstantImageSitsAt2048)
{
  auto tools = testimages::Tools();
  auto source = Make(320, 160, 1, 16);
  auto destination = Make(320, 160, 1, 16);
  ASSERT_TRUE(source && destination);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 320; ++x) {
      Set(*source, 0, x, y, 3000);
    }
  }
  const int32_t size1 = 3;
  const int32_t size2 = 16;
  const int32_t s1 = 60;
  const int32_t s2 = 320;
  const float f1 = 1.0f;
  const float f2 = 0.0625f;
  ASSERT_TRUE(FlattenBackground(source.get(), tools, destination.get(), &size1, &size2, &s1, &s2,
                                &f1, &f2, 0));
  // Read at the centre, away from the edges where the unreduced smoothing fades. The tolerance of
  // 2 absorbs the rounding down in the separate steps.
  EXPECT_NEAR(Get(*destination, 0, 160, 80), 2048.0, 2.0);
  EXPECT_FALSE(FlattenBackground(source.get(), tools, destination.get(), &size2, &size1, &s1, &s2,
                                 &f1, &f2, 0))
      << "size1 must be below size2";
}

} // namespace

namespace {

// The per-sample definitions, written out directly: the fast forms must give these bit for bit.
uint32_t ResampledSample(const VXBuffer2D& s, int64_t i, int64_t j, int64_t dw, int64_t dh)
{
  // Here i and j are the destination position, and dw and dh the destination size. The result is a
  // bilinear blend of up to four source samples, with fewer at the edges.
  const int64_t w = s.GetWidth();
  const int64_t h = s.GetHeight();
  const double rx = static_cast<double>(w) / static_cast<double>(dw);
  const double ry = static_cast<double>(h) / static_cast<double>(dh);
  // Each axis picks its own rule, so one may shrink while the other grows. An equal size counts as
  // enlarging: with a ratio of 1, column 1 reads position 0.5, halfway between columns 0 and 1, so
  // a same-size resample is not a copy.
  const double x = dw >= w ? i * rx - 0.5 : (i + 0.5) * rx;
  const double y = dh >= h ? j * ry - 0.5 : (j + 0.5) * ry;
  const auto at = [&](int64_t px, int64_t py) -> double {
    return Get(s, 0, static_cast<int32_t>(px), static_cast<int32_t>(py));
  };
  double v = 0.0;
  if (x >= 0 && y >= 0) {
    // Positions past the last centre are held at the last index; the branches below then leave out
    // the neighbour that does not exist.
    const int64_t x0 = std::min(static_cast<int64_t>(std::floor(x)), w - 1);
    const int64_t y0 = std::min(static_cast<int64_t>(std::floor(y)), h - 1);
    const double fx = x - std::floor(x);
    const double fy = y - std::floor(y);
    if (x0 < w - 1 && y0 < h - 1) {
      // The order of these floating-point operations matters: the result is floored, so a
      // difference in the last bit can move a sample by one.
      v = (fx * at(x0 + 1, y0 + 1) + (1 - fx) * at(x0, y0 + 1)) * fy +
          ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) * (1 - fy);
    } else if (y0 < h - 1) {
      v = (1 - fy) * at(x0, y0) + fy * at(x0, y0 + 1);
    } else if (x0 < w - 1) {
      v = (1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0);
    } else {
      v = at(x0, y0);
    }
  } else if (x < 0 && y >= 0) {
    // Left of the first column centre, column 0 is used alone and the blend runs down the rows.
    // The next branch does the same for positions above the first row.
    const int64_t y0 = std::min(static_cast<int64_t>(std::floor(y)), h - 1);
    const double fy = y - std::floor(y);
    v = y0 < h - 1 ? (1 - fy) * at(0, y0) + fy * at(0, y0 + 1) : at(0, y0);
  } else if (y < 0 && x >= 0) {
    const int64_t x0 = std::min(static_cast<int64_t>(std::floor(x)), w - 1);
    const double fx = x - std::floor(x);
    v = x0 < w - 1 ? (1 - fx) * at(x0, 0) + fx * at(x0 + 1, 0) : at(x0, 0);
  } else {
    v = at(0, 0);
  }
  // Fractions are dropped, not rounded: 833.33 becomes 833.
  return static_cast<uint32_t>(std::floor(v));
}

uint32_t ConvolvedSample(const VXBuffer2D& s, VXConvolutionKernel& k, int64_t x, int64_t y,
                         int32_t borderMode, double mean)
{
  // Taps are already divided by the kernel's divisor, so the sum below needs no further scaling.
  const float* taps = k.GetNormalisedTaps();
  const int64_t kw = k.GetWidth();
  const int64_t kh = k.GetHeight();
  double sum = 0.0;
  for (int64_t j = 0; j < kh; ++j) {
    for (int64_t i = 0; i < kw; ++i) {
      // The kernel is anchored at its half size rounded down: three taps cover offsets -1 to 1,
      // four taps cover -2 to 1. An even kernel therefore reaches one sample further left and up.
      const int64_t sx = x - kw / 2 + i;
      const int64_t sy = y - kh / 2 + j;
      const double tap = taps[j * kw + i];
      if (sx >= 0 && sx < s.GetWidth() && sy >= 0 && sy < s.GetHeight()) {
        // Positions outside the plane are dropped in border mode 0, which darkens the edges, and
        // count as the mean in mode 1.
        sum += tap * Get(s, 0, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      } else if (borderMode == 1) {
        sum += tap * mean;
      }
    }
  }
  // Going through 64 bits keeps the cast defined for sums above 32 bits; the second cast then
  // keeps the low 32 bits.
  return static_cast<uint32_t>(static_cast<int64_t>(sum));
}

} // namespace

TEST(PanoramicImageOperations, FastFormsEqualThePerSampleDefinitions)
{
  std::mt19937 random(5);
  for (uint32_t bits : {8u, 16u}) {
    const uint32_t top = (1u << bits) - 1;
    auto source = Make(53, 37, 1, bits);
    testimages::FillWith(*source, [&](uint32_t, int32_t, int32_t) { return random() % (top + 1); });
    // Reducing, enlarging and mixed axes, and sizes that divide unevenly.
    const int32_t sizes[][2] = {{6, 6}, {100, 80}, {20, 70}, {53, 37}, {1, 1}, {160, 9}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::to_string(bits) + " bits to " + std::to_string(size[0]) + "x" +
                   std::to_string(size[1]));
      auto destination = Make(size[0], size[1], 1, bits);
      // For the 1 x 1 target the position is (26.5, 18.5), so the single output sample blends the
      // four samples around the middle.
      ASSERT_TRUE(ResamplePlane(destination.get(), source.get(), 0));
      for (int32_t j = 0; j < size[1]; ++j) {
        for (int32_t i = 0; i < size[0]; ++i) {
          // ASSERT stops at the first differing sample, which keeps one wrong formula from
          // printing thousands of messages.
          ASSERT_EQ(Get(*destination, 0, i, j), ResampledSample(*source, i, j, size[0], size[1]))
              << i << "," << j;
        }
      }
    }
    double mean = 0.0;
    for (int32_t y = 0; y < 37; ++y) {
      for (int32_t x = 0; x < 53; ++x) {
        mean += Get(*source, 0, x, y);
      }
    }
    // The sum of 1961 integers of at most 16 bits is exact in a double, so the order of summing
    // cannot affect the mean that border mode 1 relies on.
    mean /= 53.0 * 37.0;
    // Odd and even kernels, one wider than the plane is high.
    for (int32_t n : {1, 3, 4, 7, 16, 40}) {
      VXConvolutionKernel kernel;
      // The spread grows with the size, 120 for three taps and 860 for forty, so the outer taps of
      // large kernels still carry weight.
      const int32_t spread = 60 + 20 * n;
      const int32_t total = 1000000;
      ASSERT_TRUE(MakeGaussianKernel(&n, &spread, &kernel, &total));
      for (int32_t borderMode : {0, 1}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(n) + " taps, border " +
                     std::to_string(borderMode));
        auto destination = Make(53, 37, 1, bits);
        ASSERT_TRUE(ConvolvePlane(source.get(), destination.get(), 0, &kernel, borderMode));
        for (int32_t y = 0; y < 37; ++y) {
          for (int32_t x = 0; x < 53; ++x) {
            ASSERT_EQ(Get(*destination, 0, x, y),
                      ConvolvedSample(*source, kernel, x, y, borderMode, mean))
                << x << "," << y;
          }
        }
      }
    }
  }
}

// The flattening of one plane, whose reduced background is brought back row by row as the
// difference takes it, gives the difference of the two scaled smoothings made as whole planes,
// (saturate(small + 4096 - large)) / 2, for reduced, unreduced and unevenly dividing sizes.
TEST(PanoramicImageOperations, FlattenedPlaneIsTheHalfDifferenceOfTheTwoSmoothings)
{
  auto tools = testimages::Tools();
  std::mt19937 random(11);
  struct Case
  {
    int32_t width;
    int32_t height;
    uint32_t bits;
    float factor2;
  };
  // The second factor is the scale of the background smoothing. A factor of 1.0 leaves it
  // unreduced, while 97 x 0.0625 is about 6.06 and forces a reduced size that does not divide the
  // plane.
  const Case cases[] = {{97, 61, 16, 0.0625f},
                        {97, 61, 12, 0.3f},
                        {64, 33, 8, 0.0625f},
                        {97, 61, 16, 1.0f},
                        {35, 160, 14, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" +
                 std::to_string(c.bits) + " factor " + std::to_string(c.factor2));
    const uint32_t top = (1u << c.bits) - 1;
    // The difference saturates at the container's top, not the depth's.
    const int64_t containerTop = c.bits <= 8 ? 255 : 65535;
    auto source = Make(c.width, c.height, 1, c.bits);
    testimages::FillWith(*source, [&](uint32_t, int32_t x, int32_t y) {
      // A smooth pattern plus noise of up to an eighth of the range gives both smoothings
      // something to change. The two terms together stay near five eighths of the top value.
      return std::min<uint32_t>(top, static_cast<uint32_t>(x * y) % (top / 2 + 1) +
                                         random() % (top / 8 + 1));
    });
    const int32_t size1 = 3;
    const int32_t size2 = 16;
    const int32_t spread1 = 60;
    const int32_t spread2 = 320;
    const float factor1 = 1.0f;
    const int32_t total = 1000000;
    auto destination = Make(c.width, c.height, 1, c.bits);
    ASSERT_TRUE(FlattenBackground(source.get(), tools, destination.get(), &size1, &size2, &spread1,
                                  &spread2, &factor1, &c.factor2, 0));
    VXConvolutionKernel small;
    VXConvolutionKernel large;
    ASSERT_TRUE(MakeGaussianKernel(&size1, &spread1, &small, &total));
    ASSERT_TRUE(MakeGaussianKernel(&size2, &spread2, &large, &total));
    auto a = Make(c.width, c.height, 1, c.bits);
    auto b = Make(c.width, c.height, 1, c.bits);
    // The two smoothings run with the kernel sizes, spreads and scales given to FlattenBackground,
    // as separate whole planes.
    ASSERT_TRUE(SmoothScaled(source.get(), &factor1, a.get(), &small, 0));
    ASSERT_TRUE(SmoothScaled(source.get(), &c.factor2, b.get(), &large, 0));
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        // Signed 64-bit arithmetic lets the difference go below zero before it is clamped. With
        // 3000 and 5000 the result is 2096 / 2 = 1048. In an 8-bit container the sum is at least
        // 3841, so it clamps to 255 and every sample is expected to be 127.
        const int64_t d = static_cast<int64_t>(Get(*a, 0, x, y)) + 4096 - Get(*b, 0, x, y);
        const auto expected = static_cast<uint32_t>(std::clamp<int64_t>(d, 0, containerTop)) / 2;
        ASSERT_EQ(Get(*destination, 0, x, y), expected) << x << "," << y;
      }
    }
  }
}

// Kernels whose sums pass 32 bits take the forms for them: with exact sums (binary fractions)
// and without (a seventh). They give the per-sample definition's 64-bit value, stored in 16 bits.
TEST(PanoramicImageOperations, LoudKernelsEqualThePerSampleDefinition)
{
  std::mt19937 random(9);
  auto source = Make(53, 37, 1, 16);
  testimages::FillWith(*source, [&](uint32_t, int32_t, int32_t) { return random() % 65536; });
  double mean = 0.0;
  for (int32_t y = 0; y < 37; ++y) {
    for (int32_t x = 0; x < 53; ++x) {
      mean += Get(*source, 0, x, y);
    }
  }
  mean /= 53.0 * 37.0;
  struct Case
  {
    int32_t big;
    int32_t centre;
    int32_t divisor;
  };
  // The first kernel's taps sum to 8 x 30000 + 16384 = 256384; times 65535 that is about 1.7e10,
  // well past the 32-bit limit of about 4.3e9. The second sums to 24000001 / 7, whose taps a float
  // cannot hold exactly.
  for (const Case& c : {Case{30000, 16384, 1}, Case{3000000, 1, 7}}) {
    VXConvolutionKernel kernel;
    ASSERT_TRUE(kernel.CreateBox(3, 3));
    int32_t* taps = kernel.GetTaps();
    for (int32_t i = 0; i < 9; ++i) {
      // Index 4 is the middle of the 3 x 3 kernel; the eight others get the large value, so edge
      // samples differ strongly between the two border modes.
      taps[i] = i == 4 ? c.centre : c.big;
    }
    kernel.SetDivisor(c.divisor);
    for (int32_t borderMode : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.big) + " / " + std::to_string(c.divisor) + ", border " +
                   std::to_string(borderMode));
      auto destination = Make(53, 37, 1, 16);
      ASSERT_TRUE(ConvolvePlane(source.get(), destination.get(), 0, &kernel, borderMode));
      for (int32_t y = 0; y < 37; ++y) {
        for (int32_t x = 0; x < 53; ++x) {
          // The stored sample keeps the low 16 bits instead of saturating: a sum of 70000 is
          // stored as 4464. This differs from the flattening, which clamps.
          ASSERT_EQ(Get(*destination, 0, x, y),
                    ConvolvedSample(*source, kernel, x, y, borderMode, mean) & 0xFFFFu)
              << x << "," << y;
        }
      }
    }
  }
}
