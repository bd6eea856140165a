// The local contrast chain and its three pixel operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/LocalContrastPipeline.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;

// The detail sample is stored around the offset 127, so 126 means -1. Weighted by 24/16 it becomes
// -1.5, and the shift floors it to -2: 100 gives 98, where truncation would give 99. The positive
// case 128 also floors, 1.5 to 1, giving 101. The last two cases leave the 8-bit range, 250 + 19
// and 5 - 191, and must clamp to 255 and 0 instead of wrapping.
TEST(LocalContrastPixelOperations, DetailShiftRoundsTowardMinusInfinity)
{
  struct Case
  {
    uint32_t base;
    uint32_t detail;
    uint32_t expected;
  };
  // Gain 15 weighs the detail by 24/16; offset 127, ceiling the 8-bit maximum.
  for (const Case c : {Case{100, 128, 101}, Case{100, 126, 98}, Case{100, 125, 97},
                       Case{100, 127, 100}, Case{250, 140, 255}, Case{5, 0, 0}}) {
    auto base = Make(1, 1, 1, 8);
    auto detail = Make(1, 1, 1, 8);
    auto out = Make(1, 1, 1, 8);
    testimages::Set(*base, 0, 0, 0, c.base);
    testimages::Set(*detail, 0, 0, 0, c.detail);
    // The detail plane comes before the base plane. Swapping them still compiles, since both are
    // images, but turns the first case's 100 and 128 into a different sum.
    ASSERT_TRUE(AddScaledDetail(Tools(), 15, 127, out.get(), -1, 0, detail.get(), base.get()));
    EXPECT_EQ(Get(*out, 0, 0, 0), c.expected) << c.base << " " << c.detail;
  }
}

// The result is minuend - subtrahend + offset, held between 0 and the ceiling. With 32768 the
// three samples give 100 - 40 + 32768 = 32828, then 92668, which is cut to 65535, and -7222, which
// is cut to 0. The sum therefore needs a signed type wider than the 16-bit samples.
TEST(LocalContrastPixelOperations, OffsetDifferenceClampsToTheCeiling)
{
  auto minuend = Make(3, 1, 1, 16);
  auto subtrahend = Make(3, 1, 1, 16);
  auto out = Make(3, 1, 1, 16);
  const uint32_t m[3] = {100, 60000, 10};
  const uint32_t s[3] = {40, 100, 40000};
  for (int32_t x = 0; x < 3; ++x) {
    testimages::Set(*minuend, 0, x, 0, m[x]);
    testimages::Set(*subtrahend, 0, x, 0, s[x]);
  }
  ASSERT_TRUE(
      OffsetDifference(Tools(), 32768, out.get(), 65535, 0, subtrahend.get(), minuend.get()));
  EXPECT_EQ(Get(*out, 0, 0, 0), 32828u);
  EXPECT_EQ(Get(*out, 0, 1, 0), 65535u);
  EXPECT_EQ(Get(*out, 0, 2, 0), 0u);
  // One row more than the other two images: planes of unequal size are refused, as is a null tools
  // pointer below.
  auto other = Make(3, 2, 1, 16);
  EXPECT_FALSE(
      OffsetDifference(Tools(), 32768, out.get(), 65535, 0, subtrahend.get(), other.get()));
  EXPECT_FALSE(OffsetDifference(nullptr, 0, out.get(), 65535, 0, subtrahend.get(), minuend.get()));
}

TEST(LocalContrastPixelOperations, NormalisedProductMapsTheLargestProductOntoTheRange)
{
  // The factor v is the range of the first image, 50 - 10 = 40, over the largest product, 80. The
  // minimum of the first image is then added back: 10 + 0, 10 + 5, 10 + 40 and 10 + 40. The output
  // is the second image itself, so this also covers working in place.
  auto first = Make(4, 1, 1, 8);
  auto second = Make(4, 1, 1, 8);
  const uint32_t f[4] = {10, 20, 30, 50};
  const uint32_t s[4] = {5, 6, 9, 7};
  for (int32_t x = 0; x < 4; ++x) {
    testimages::Set(*first, 0, x, 0, f[x]);
    testimages::Set(*second, 0, x, 0, s[x]);
  }
  // Products (F - 10)(S - 5): 0, 10, 80, 80; v = 40 / 80.
  ASSERT_TRUE(NormalisedProduct(Tools(), 0, 0, 0, second.get(), second.get(), first.get()));
  EXPECT_EQ(Get(*second, 0, 0, 0), 10u);
  EXPECT_EQ(Get(*second, 0, 1, 0), 15u);
  EXPECT_EQ(Get(*second, 0, 2, 0), 50u);
  EXPECT_EQ(Get(*second, 0, 3, 0), 50u);
}

// NormalisedProduct as first written: every sample's product in extended precision.
std::vector<uint32_t> PlainNormalisedProduct(const VXImage& first, const VXImage& second,
                                             int32_t borderX, int32_t borderY)
{
  const int32_t w = first.GetWidth();
  const int32_t h = first.GetHeight();
  // The minima and the maximum come from inside the border only, although every sample of the
  // image is mapped with them further down.
  int32_t minF = 65535;
  int32_t maxF = 0;
  int32_t minS = 65535;
  for (int32_t y = borderY; y < h - borderY; ++y) {
    for (int32_t x = borderX; x < w - borderX; ++x) {
      minF = std::min<int32_t>(minF, static_cast<int32_t>(Get(first, 0, x, y)));
      maxF = std::max<int32_t>(maxF, static_cast<int32_t>(Get(first, 0, x, y)));
      minS = std::min<int32_t>(minS, static_cast<int32_t>(Get(second, 0, x, y)));
    }
  }
  // Both differences are at most 65535, and 65535 * 65535 = 4294836225 still fits 32 unsigned
  // bits. Neither can wrap below zero, because this loop visits just the samples the minima were
  // taken from.
  uint32_t largest = 0;
  for (int32_t y = borderY; y < h - borderY; ++y) {
    for (int32_t x = borderX; x < w - borderX; ++x) {
      largest = std::max(largest, (Get(first, 0, x, y) - static_cast<uint32_t>(minF)) *
                                      (Get(second, 0, x, y) - static_cast<uint32_t>(minS)));
    }
  }
  // The factor stays 1 when no inner sample lies above both minima, for example when either image
  // is flat there. That avoids a division by zero, and those samples then come out as the first
  // image's minimum.
  long double v = 1.0L;
  if (largest > 0 && h - 2 * borderY > 0) {
    v = static_cast<long double>(maxF - minF) / static_cast<long double>(largest);
  }
  const long double low = minF;
  // Taking the larger of the two keeps high from falling below low even if the border leaves no
  // inner sample and the start values 65535 and 0 remain; std::clamp requires ordered bounds.
  const long double high = std::max(minF, maxF);
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Samples in the border may lie below the inner minima, so they are made signed before
      // subtracting; unsigned differences would wrap to huge values. Two negative differences
      // multiply to a positive product, which the clamp then limits like the others.
      const long double scaled =
          v * static_cast<long double>(static_cast<int32_t>(Get(first, 0, x, y)) - minF);
      const long double value =
          low +
          scaled * static_cast<long double>(static_cast<int32_t>(Get(second, 0, x, y)) - minS);
      // The conversion drops the fraction, so a product a hair below an integer yields one less
      // than the integer itself. This is why the tested function must agree with extended
      // precision near integers, and why the order of the multiplications matters.
      out.push_back(static_cast<uint32_t>(std::clamp(value, low, high)));
    }
  }
  return out;
}

// Four samples at a time where the processor allows, one by one where a product lies too near an
// integer: full-range samples, small ranges whose products often are integers, background at the
// minima, samples outside the border below them; every width from 1 to 40 on odd heights (the
// ranges inside the border are taken sixteen lanes wide where the processor allows).
TEST(LocalContrastPixelOperations, NormalisedProductGivesTheExtendedProducts)
{
  // The fixed seed makes a failure repeatable, as long as the loops and the fill calls keep
  // drawing numbers in the same order.
  std::mt19937 rng(9);
  for (const uint32_t range : {65536u, 12u}) {
    for (int32_t w = 1; w <= 40; ++w) {
      for (const int32_t h : range == 12u ? std::vector<int32_t>{1, 9} : std::vector<int32_t>{7}) {
        auto first = Make(w, h, 1, 16);
        auto second = Make(w, h, 1, 16);
        // The offset and the second modulus keep the samples within 16 bits: 1000 to 65535 here,
        // and 300 to 65299 in the second image. With the range 12 the first image holds only 1000
        // to 1011.
        testimages::FillWith(*first, [&](uint32_t, int32_t, int32_t) {
          return rng() % 5 == 0 ? 1000u : 1000u + static_cast<uint32_t>(rng() % range) % 64536u;
        });
        testimages::FillWith(*second, [&](uint32_t, int32_t, int32_t) {
          return rng() % 5 == 0 ? 500u : 300u + static_cast<uint32_t>(rng() % range) % 65000u;
        });
        // A border of 1 is used only when both sides exceed 4, so at least 3 by 3 inner samples
        // remain. Narrower images and the single-row ones run without a border.
        const int32_t border = w > 4 && h > 4 ? 1 : 0;
        const std::vector<uint32_t> expected =
            PlainNormalisedProduct(*first, *second, border, border);
        auto out = Make(w, h, 1, 16);
        ASSERT_TRUE(
            NormalisedProduct(Tools(), border, border, 0, out.get(), second.get(), first.get()));
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            ASSERT_EQ(Get(*out, 0, x, y), expected[static_cast<size_t>(y) * w + x])
                << w << "x" << h << " range " << range << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// A diagonal ramp under a checkerboard of 9 by 11 blocks, with every other block at half
// brightness, gives both slow gradients and sharp edges. The ramp stays below top because x + 2y
// never reaches width + 2 * height. At 16 bits the product fits 32 bits while that sum is at most
// 65537; larger images would need a wider type.
std::unique_ptr<VXImage> Exposure(int32_t width, int32_t height, uint32_t bits)
{
  auto image = Make(width, height, 1, bits);
  const uint32_t top = (1u << bits) - 1;
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const uint32_t ramp =
        static_cast<uint32_t>(x + 2 * y) * top / static_cast<uint32_t>(width + 2 * height);
    return ((x / 9 + y / 11) % 2 == 0) ? ramp : ramp / 2;
  });
  return image;
}

// On a flat image a plane minus its blur leaves just the offset, the normalised product has no
// range and returns the minimum 77, and the zero detail adds nothing. The busy image is checked
// against the maximum of its own depth, which for 12 bits is 4095 although the ceiling passed is
// 65535.
TEST(LocalContrastPipeline, ConstantStaysConstantAndResultStaysInRange)
{
  struct Case
  {
    uint32_t bits;
    int32_t offset;
    int32_t ceiling;
  };
  for (const Case c : {Case{8, 127, 255}, Case{12, 32768, 65535}, Case{16, 32768, 65535}}) {
    SCOPED_TRACE(c.bits);
    auto flat = Make(203, 150, 1, c.bits);
    testimages::FillWith(*flat, [](uint32_t, int32_t, int32_t) { return 77u; });
    auto out = Make(203, 150, 1, c.bits);
    ASSERT_TRUE(LocalContrastPipeline(Tools(), 0, 200, 700, 300, c.offset, 15, c.ceiling, 40, 60, 5,
                                      out.get(), flat.get()));
    for (int32_t y = 0; y < 150; y += 7) {
      for (int32_t x = 0; x < 203; x += 5) {
        ASSERT_EQ(Get(*out, 0, x, y), 77u) << x << "," << y;
      }
    }
    auto busy = Exposure(203, 150, c.bits);
    ASSERT_TRUE(LocalContrastPipeline(Tools(), 0, 200, 700, 300, c.offset, 15, c.ceiling, 40, 60, 5,
                                      out.get(), busy.get()));
    for (int32_t y = 0; y < 150; ++y) {
      for (int32_t x = 0; x < 203; ++x) {
        ASSERT_LE(Get(*out, 0, x, y), (1u << c.bits) - 1);
      }
    }
  }
}

TEST(LocalContrastPipeline, OtherDepthFailsBeforeAnyWrite)
{
  auto src = Exposure(60, 50, 12);
  auto dst = Make(60, 50, 1, 14);
  testimages::FillWith(*dst, [](uint32_t, int32_t, int32_t) { return 9u; });
  EXPECT_FALSE(LocalContrastPipeline(Tools(), 0, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     dst.get(), src.get()));
  EXPECT_EQ(Get(*dst, 0, 30, 25), 9u);
  // Size and depth match here, so these two refusals come from the second argument being 1 and
  // from the null tools pointer.
  auto same = Make(60, 50, 1, 12);
  EXPECT_FALSE(LocalContrastPipeline(Tools(), 1, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     same.get(), src.get()));
  EXPECT_FALSE(LocalContrastPipeline(nullptr, 0, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     same.get(), src.get()));
}

// The chain made in one call gives what its steps give one by one, the final detail added row by
// row (sixteen 16-bit samples at a time where the processor allows, in 32-bit sums where the gain
// and offset allow): rows of one and several vectors with tails, small, negative and very large
// gains, at 8 and 16 bits.
TEST(LocalContrastPipeline, GivesItsStepsOneByOne)
{
  struct Size
  {
    int32_t w;
    int32_t h;
  };
  for (const uint32_t bits : {8u, 16u}) {
    const int32_t offset = bits == 8 ? 127 : 32768;
    const int32_t ceiling = bits == 8 ? 255 : 65535;
    for (const Size size : {Size{25, 15}, Size{33, 21}, Size{47, 35}}) {
      for (const int32_t gain : {15, -7, 20000}) {
        const int32_t w = size.w;
        const int32_t h = size.h;
        auto a = Exposure(w, h, bits);
        auto c = Make(w, h, 1, bits);
        // Integer division sets the reduced size: 25 x 15 becomes 5 x 3, 33 x 21 becomes 6 x 4 and
        // 47 x 35 becomes 9 x 7, so the last two leave a remainder in both directions.
        auto r1 = Make(w / 5, h / 5, 1, bits);
        auto r2 = Make(w / 5, h / 5, 1, bits);
        auto b = Make(w, h, 1, bits);
        auto detail = Make(w, h, 1, bits);
        auto expected = Make(w, h, 1, bits);
        // Destinations come before sources. The two dilations swap r1 and r2, so the result ends
        // in r2, which the expansion reads. Plane b is then blurred, differenced and normalised in
        // place, while c must stay intact as the blurred input for both differences. The last step
        // receives the same offset that was added to the detail, so that a zero difference adds
        // nothing. The && chain stops at the first failure, before a later step reads an unfilled
        // plane.
        ASSERT_TRUE(GaussianBlurStep(Tools(), 200, 0, c.get(), a.get()) &&
                    ReduceStep(Tools(), 0, r1.get(), c.get()) &&
                    GaussianBlurStep(Tools(), 700, 0, r2.get(), r1.get()) &&
                    DilateStep(Tools(), 0, r1.get(), r2.get()) &&
                    DilateStep(Tools(), 0, r2.get(), r1.get()) &&
                    ExpandStep(Tools(), 0, b.get(), c.get(), r2.get()) &&
                    GaussianBlurStep(Tools(), 300, 0, b.get(), b.get()) &&
                    OffsetDifference(Tools(), offset, b.get(), ceiling, 0, b.get(), c.get()) &&
                    NormalisedProduct(Tools(), 4, 3, 0, b.get(), b.get(), c.get()) &&
                    OffsetDifference(Tools(), offset, detail.get(), ceiling, 0, c.get(), a.get()) &&
                    AddScaledDetail(Tools(), gain, offset, expected.get(), ceiling, 0, detail.get(),
                                    b.get()));
        auto out = Make(w, h, 1, bits);
        ASSERT_TRUE(LocalContrastPipeline(Tools(), 0, 200, 700, 300, offset, gain, ceiling, 4, 3, 5,
                                          out.get(), a.get()));
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            ASSERT_EQ(Get(*out, 0, x, y), Get(*expected, 0, x, y))
                << bits << " bits " << w << "x" << h << " gain " << gain << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// Too small for the reduction by five (9 / 1 columns against 17 / 3 rows): the chain stops there,
// before anything reads the planes the reduction would have made or the destination is written.
TEST(LocalContrastPipeline, StopsAtTheFirstFailedStep)
{
  auto src = Exposure(9, 17, 16);
  auto dst = Make(9, 17, 1, 16);
  // Each position gets its own value, from 1000 to 1152, so a write anywhere shows up, even one
  // that copies a sample from a neighbouring place.
  testimages::FillWith(
      *dst, [](uint32_t, int32_t x, int32_t y) { return static_cast<uint32_t>(1000 + 9 * y + x); });
  EXPECT_FALSE(LocalContrastPipeline(Tools(), 0, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     dst.get(), src.get()));
  for (int32_t y = 0; y < 17; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      ASSERT_EQ(Get(*dst, 0, x, y), static_cast<uint32_t>(1000 + 9 * y + x)) << x << " " << y;
    }
  }
}
} // namespace
