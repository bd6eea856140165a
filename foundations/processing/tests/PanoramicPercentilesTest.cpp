/*
 * Checks the percentile bounds and the stretch on ramp images whose pixel value follows x, which
 * makes the share in each bin countable by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundations/processing/filters/PanoramicPercentiles.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Set;

TEST(PanoramicPercentiles, BoundsFromTheInsetHistogram)
{
  // 100 x 100 8-bit samples: value x, and a frame of 10 holding 255 that the margin leaves out.
  auto image = Make(100, 100, 1, 8);
  ASSERT_TRUE(image);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool frame = x < 10 || y < 10 || x >= 90 || y >= 90;
      Set(*image, 0, x, y, frame ? 255u : static_cast<uint32_t>(x));
    }
  }
  uint32_t lo = 7;
  uint32_t hi = 7;
  ASSERT_TRUE(PercentileBounds(image.get(), 0.0f, 1.0f, &lo, &hi, 10, 0));
  EXPECT_EQ(lo, 10u) << "the first bin whose share passes 0";
  EXPECT_EQ(hi, 89u);
  // Inside the margin 80 x 80 samples remain, so bins 10..89 hold 80 each. Bins 10..49 hold
  // exactly half, and the upper bound stops there: it accepts an equal share, where the lower
  // bound must pass it.
  ASSERT_TRUE(PercentileBounds(image.get(), 0.1f, 0.5f, &lo, &hi, 10, 0));
  EXPECT_EQ(lo, 18u) << "bins 10..17 hold exactly a tenth; the share must pass it";
  EXPECT_EQ(hi, 49u);
  ASSERT_TRUE(PercentileBounds(image.get(), 0.0f, 1.0f, &lo, &hi, 0, 0));
  EXPECT_EQ(hi, 255u) << "without a margin the frame counts";
  EXPECT_FALSE(PercentileBounds(image.get(), 0.5f, 0.5f, &lo, &hi, 10, 0));
  EXPECT_FALSE(PercentileBounds(image.get(), 0.5f, 1.5f, &lo, &hi, 10, 0));
}

TEST(PanoramicPercentiles, StretchRampsTheWindowInPlace)
{
  auto image = Make(100, 100, 1, 8);
  ASSERT_TRUE(image);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      Set(*image, 0, x, y, 50u + static_cast<uint32_t>(x));
    }
  }
  uint32_t bound = 0;
  // Values run from 50 to 149, so 50 goes to 0 and 149 to 255. Column 50 holds 100, which lands
  // near the middle of the range.
  ASSERT_TRUE(StretchToPercentiles(image.get(), 0.0f, 1.0f, &bound, true, 0));
  EXPECT_EQ(bound, 149u);
  EXPECT_EQ(Get(*image, 0, 0, 5), 0u);
  EXPECT_EQ(Get(*image, 0, 99, 5), 255u);
  EXPECT_GT(Get(*image, 0, 50, 5), 100u);
}

} // namespace
