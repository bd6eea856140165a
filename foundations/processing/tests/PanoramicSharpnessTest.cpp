#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundations/processing/filters/PanoramicSharpness.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Set;
using testimages::Tools;

TEST(PanoramicSharpness, TrimmedMeanTracksValuesWithoutReordering)
{
  // Samples 1..9 in the neighbourhood order: hi1 = 9, hi2 = 1, lo1 = 1, lo2 = 2.
  const uint8_t source[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  uint8_t destination[9] = {};
  ASSERT_TRUE(TrimmedMean3x3<uint8_t>(source, 3, destination, 3, 3, 3));
  EXPECT_EQ(destination[4], (45 - 9 - 1 - 1 - 2) / 5);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_EQ(destination[i], source[i]) << "border sample " << i;
  }
  // 16-bit samples whose sum passes 16 bits.
  const uint16_t wide[9] = {60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000};
  uint16_t wideOut[9] = {};
  ASSERT_TRUE(TrimmedMean3x3<uint16_t>(wide, 6, wideOut, 6, 3, 3));
  EXPECT_EQ(wideOut[4], 60000);
  EXPECT_FALSE(TrimmedMean3x3<uint8_t>(nullptr, 3, destination, 3, 3, 3));
  EXPECT_FALSE(TrimmedMean3x3<uint8_t>(source, 3, destination, 3, 0, 3));
}

TEST(PanoramicSharpness, ConstantImageGivesZeroInteriorAndTheValueOnTheBorder)
{
  auto tools = Tools();
  auto input = Make(20, 12, 1, 12);
  auto output = Make(20, 12, 1, 12);
  ASSERT_TRUE(input && output);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      Set(*input, 0, x, y, 0x7A3);
    }
  }
  ASSERT_TRUE(PanoSharpnessKernel(tools, input.get(), output.get(), 2));
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool border = x == 0 || y == 0 || x == 19 || y == 11;
      EXPECT_EQ(Get(*output, 0, x, y), border ? 0x7A0u : 0u) << x << "," << y;
    }
  }
}

TEST(PanoramicSharpness, TwelveBitOutputIsAMultipleOfSixteenAndShowsSmallBrightDetail)
{
  auto tools = Tools();
  auto input = Make(64, 48, 1, 12);
  auto output = Make(64, 48, 1, 12);
  ASSERT_TRUE(input && output);
  std::mt19937 random(3);
  std::uniform_int_distribution<uint32_t> noise(0, 4095);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      Set(*input, 0, x, y, noise(random));
    }
  }
  ASSERT_TRUE(PanoSharpnessKernel(tools, input.get(), output.get(), 2));
  uint32_t nonZero = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      EXPECT_EQ(Get(*output, 0, x, y) % 16, 0u);
      nonZero += Get(*output, 0, x, y) != 0 ? 1 : 0;
    }
  }
  EXPECT_GT(nonZero, 0u);
}

TEST(PanoramicSharpness, OnlyLevelTwoIsProcessed)
{
  auto tools = Tools();
  auto input = Make(8, 8, 1, 16);
  auto output = Make(8, 8, 1, 16);
  auto small = Make(4, 8, 1, 16);
  ASSERT_TRUE(input && output && small);
  Set(*output, 0, 3, 3, 1234);
  for (int32_t level : {0, 1, 3}) {
    EXPECT_FALSE(PanoSharpnessKernel(tools, input.get(), output.get(), level));
  }
  EXPECT_EQ(Get(*output, 0, 3, 3), 1234u) << "the output is not touched";
  EXPECT_FALSE(PanoSharpnessKernel(tools, input.get(), small.get(), 2)) << "does not fit";
  EXPECT_FALSE(PanoSharpnessKernel(nullptr, input.get(), output.get(), 2));
  EXPECT_FALSE(TopHatStep(tools, output.get(), 1, input.get())) << "no plane 1";
  auto deep = Make(8, 8, 1, 32);
  ASSERT_TRUE(deep);
  EXPECT_FALSE(TrimmedMeanStep(tools, deep.get(), 0, deep.get())) << "32-bit containers";
}

} // namespace
