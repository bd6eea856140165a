#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundations/processing/filters/PanoramicImageOperations.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/tests/TestImages.h"

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Set;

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
  EXPECT_EQ(Get(*back, 0, 9, 0), 4u) << "column 0.04";
  EXPECT_EQ(Get(*back, 0, 0, 9), 40u) << "row 0.04 in column 0";
  EXPECT_EQ(Get(*back, 0, 99, 99), 5500u) << "the last sample itself";
  EXPECT_EQ(Get(*back, 0, 99, 50),
            500u + static_cast<uint32_t>(std::floor(1000 * (50 * 0.06 - 0.5))))
      << "the last column interpolates vertically only";

  auto eight = Make(6, 6, 1, 8);
  ASSERT_TRUE(eight);
  EXPECT_FALSE(ResamplePlane(eight.get(), big.get(), 0)) << "containers differ";
}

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
  EXPECT_FALSE(AveragePlanes(wide.get(), b.get(), a.get(), 0));
}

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
        EXPECT_EQ(taps[j * size + i], taps[i * size + j]);
        EXPECT_EQ(taps[j * size + i], taps[(size - 1 - j) * size + (size - 1 - i)]);
      }
    }
    EXPECT_LE(sum, total);
    EXPECT_GT(sum, total - size * size);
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
  ASSERT_TRUE(SmoothScaled(source.get(), &one, destination.get(), &k, 0));
  EXPECT_LT(Get(*destination, 0, 0, 0), 900u) << "terms outside dropped";
  EXPECT_GE(Get(*destination, 0, 30, 30), 998u);
  const float quarter = 0.25f;
  ASSERT_TRUE(SmoothScaled(source.get(), &quarter, destination.get(), &k, 0));
  EXPECT_GE(Get(*destination, 0, 0, 0), 998u) << "outside terms take the mean";
  for (float bad : {0.0f, 1.5f}) {
    EXPECT_FALSE(SmoothScaled(source.get(), &bad, destination.get(), &k, 0));
  }
}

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
  EXPECT_NEAR(Get(*destination, 0, 160, 80), 2048.0, 2.0);
  EXPECT_FALSE(FlattenBackground(source.get(), tools, destination.get(), &size2, &size1, &s1, &s2,
                                 &f1, &f2, 0))
      << "size1 must be below size2";
}

} // namespace
