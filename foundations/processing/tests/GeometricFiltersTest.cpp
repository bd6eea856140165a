// The convolution kernel, the rotation driver and the generic spatial filters.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundations/processing/filters/Algorithm_EmbossFilter.h"
#include "foundations/processing/filters/Algorithm_FlipFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_RotateFilter.h"
#include "foundations/processing/filters/GeometricOperations.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Tools;

// The seven taps add up to 65536, the divisor, so a flat area keeps its level. Their ratios show
// that a spread of 100 is a standard deviation of one pixel: 15862 / 26152 is about exp(-0.5).
TEST(VXConvolutionKernel, GaussianOfSpread100On8BitsHasTheKnownTaps)
{
  VXConvolutionKernel kernel;
  ASSERT_TRUE(kernel.CreateGaussian(100, 255));
  const std::vector<int32_t> taps(kernel.GetTaps(), kernel.GetTaps() + kernel.GetWidth());
  EXPECT_EQ(taps, (std::vector<int32_t>{291, 3539, 15862, 26152, 15862, 3539, 291}));
  EXPECT_EQ(kernel.GetDivisor(), 65536);
  EXPECT_EQ(kernel.GetHeight(), 1);
  EXPECT_EQ(kernel.GetHalfWidth(), 3);
  EXPECT_TRUE(kernel.IsValid());
  EXPECT_TRUE(kernel.IsCentred());
  EXPECT_FALSE(kernel.IsIdentity());
  const float* normalised = kernel.GetNormalisedTaps();
  ASSERT_NE(normalised, nullptr);
  // Index 3 is the half width, so this is the centre tap: each normalised tap is the integer tap
  // over the divisor.
  EXPECT_FLOAT_EQ(normalised[3], 26152.0f / 65536.0f);
}

// The reach of the kernel grows with the sample depth: the Gaussian scaled to the maximum falls
// below half a level further out.
TEST(VXConvolutionKernel, TapCountsPerDepthAndSpread)
{
  struct Case
  {
    int32_t maxValue;
    int32_t taps[3]; // spreads 100, 200, 300
  };
  // With spread 100 and maximum 255, the curve is 255 x exp(-4.5) = 2.8 at distance 3 and 0.09 at
  // distance 4, so the reach is 3 and the width 7. At distance 5, maximum 65535 gives only 0.24,
  // which is why it shares the width of 9 with 4095.
  const Case cases[] = {{255, {7, 15, 21}}, {4095, {9, 17, 25}}, {65535, {9, 19, 29}}};
  for (const Case& c : cases) {
    for (int32_t i = 0; i < 3; ++i) {
      VXConvolutionKernel kernel;
      ASSERT_TRUE(kernel.CreateGaussian(100 * (i + 1), c.maxValue));
      EXPECT_EQ(kernel.GetWidth(), c.taps[i]) << c.maxValue << " spread " << 100 * (i + 1);
    }
  }
}

TEST(VXConvolutionKernel, IdentityAndBoxes)
{
  VXConvolutionKernel kernel;
  ASSERT_TRUE(kernel.CreateGaussian(0, 255));
  EXPECT_EQ(kernel.GetWidth(), 1);
  EXPECT_TRUE(kernel.IsIdentity());
  ASSERT_TRUE(kernel.CreateBox(3, 1));
  // Writing through GetTaps() leaves the divisor as CreateBox set it, so a lone centre tap of 5
  // would scale samples by 5 / 3.
  kernel.GetTaps()[0] = 0;
  kernel.GetTaps()[1] = 5;
  kernel.GetTaps()[2] = 0;
  EXPECT_FALSE(kernel.IsIdentity()); // divisor 3
  VXConvolutionKernel five;
  ASSERT_TRUE(five.CreateBox(5, 1));
  EXPECT_EQ(five.GetDivisor(), 5);
  EXPECT_FALSE(five.IsIdentity());
  // Clear() returns true only when there was a kernel to drop. Afterwards the normalised taps are
  // null, so callers must check the pointer.
  EXPECT_TRUE(five.Clear());
  EXPECT_FALSE(five.Clear());
  EXPECT_FALSE(five.IsValid());
  EXPECT_EQ(five.GetNormalisedTaps(), nullptr);
  EXPECT_FALSE(five.CreateBox(0, 3));
}

TEST(VXConvolutionKernel, IdentityNeedsOnlyTheCentreTapEqualToTheDivisor)
{
  struct Case
  {
    int32_t taps[3];
    bool identity;
  };
  // A box of three has divisor 3.
  const Case cases[] = {{{0, 3, 0}, true}, {{1, 3, 0}, false}, {{0, 2, 0}, false}};
  for (const Case& c : cases) {
    VXConvolutionKernel kernel;
    ASSERT_TRUE(kernel.CreateBox(3, 1));
    // The taps are overwritten after creation, so IsIdentity() has to judge them as they stand at
    // the call.
    std::copy(c.taps, c.taps + 3, kernel.GetTaps());
    EXPECT_EQ(kernel.IsIdentity(), c.identity) << c.taps[0] << c.taps[1] << c.taps[2];
  }
}

// Turns 1 and 3 exchange width and height, so 300 x 200 needs a 200 x 300 output, while turn 2
// keeps the shape and may also run in place.
TEST(RotateBuffer, NeedsTheSwappedShapeForQuarterTurns)
{
  auto source = testimages::Make(300, 200, 1, 8);
  auto same = testimages::Make(300, 200, 1, 8);
  auto swapped = testimages::Make(200, 300, 1, 8);
  EXPECT_FALSE(RotateBuffer(Tools(), source.get(), same.get(), 3));
  EXPECT_TRUE(RotateBuffer(Tools(), source.get(), swapped.get(), 3));
  EXPECT_TRUE(RotateBuffer(Tools(), source.get(), same.get(), 2));
  EXPECT_TRUE(RotateBuffer(Tools(), source.get(), source.get(), 2));
  EXPECT_FALSE(RotateBuffer(Tools(), source.get(), source.get(), 1));
  // The shape is right for a quarter turn here, so only the differing bit depth can cause the
  // refusal.
  auto deep = testimages::Make(200, 300, 1, 12);
  EXPECT_FALSE(RotateBuffer(Tools(), source.get(), deep.get(), 1));
  EXPECT_FALSE(RotateBuffer(nullptr, source.get(), swapped.get(), 1));
  Algorithm_RotateFilter right(Tools(), 3);
  EXPECT_FALSE(right.Apply(source.get(), same.get()));
  EXPECT_TRUE(right.Apply(source.get(), swapped.get()));
  // The constructor takes an unknown turn without complaint; the refusal comes from Apply().
  Algorithm_RotateFilter bad(Tools(), 4);
  EXPECT_FALSE(bad.Apply(source.get(), swapped.get()));
}

TEST(SpatialFilters, EmbossAndZeroSpreadGaussianCopy)
{
  auto input = testimages::Make(33, 17, 3, 12);
  // The plane offset of 1000 would expose mixed-up planes, and the modulo keeps samples within 12
  // bits: plane 2 at (32, 16) gives 5584 % 4096 = 1488.
  testimages::FillWith(*input, [](uint32_t p, int32_t x, int32_t y) {
    return (p * 1000 + static_cast<uint32_t>(x * y) * 7) % 4096;
  });
  for (const bool emboss : {true, false}) {
    auto output = testimages::Make(33, 17, 3, 12);
    std::unique_ptr<Algorithm> filter;
    if (emboss) {
      filter = std::make_unique<Algorithm_EmbossFilter>(Tools());
    } else {
      filter = std::make_unique<Algorithm_Gaussian>(Tools(), 0);
    }
    ASSERT_TRUE(filter->Apply(input.get(), output.get()));
    for (uint32_t p = 0; p < 3; ++p) {
      for (int32_t y = 0; y < 17; ++y) {
        for (int32_t x = 0; x < 33; ++x) {
          ASSERT_EQ(testimages::Get(*output, p, x, y), testimages::Get(*input, p, x, y));
        }
      }
    }
    // Even a filter that only copies refuses to use its input as its output.
    EXPECT_FALSE(filter->Apply(input.get(), input.get()));
  }
}

TEST(SpatialFilters, RefuseOutputsTheInputDoesNotFit)
{
  auto input = testimages::Make(20, 20, 1, 8);
  auto smaller = testimages::Make(19, 20, 1, 8);
  auto deeper = testimages::Make(20, 20, 1, 16);
  Algorithm_Gaussian gaussian(Tools(), 200);
  Algorithm_FlipFilter flip(Tools(), 1);
  Algorithm_FlipFilter badFlip(Tools(), 4);
  auto output = testimages::Make(20, 20, 1, 8);
  // Each filter must also accept the matching output, which shows that the two refusals come from
  // the width and the depth.
  for (Algorithm* filter : std::initializer_list<Algorithm*>{&gaussian, &flip}) {
    EXPECT_FALSE(filter->Apply(input.get(), smaller.get()));
    EXPECT_FALSE(filter->Apply(input.get(), deeper.get()));
    EXPECT_TRUE(filter->Apply(input.get(), output.get()));
  }
  EXPECT_FALSE(badFlip.Apply(input.get(), output.get()));
}

// A kernel wider than the image still smooths: the reflected index wraps inside the row.
TEST(SpatialFilters, GaussianOnAnImageNarrowerThanItsKernel)
{
  // Spread 300 at 16 bits gives 29 taps, 14 to each side, so on a row of three a single reflection
  // would still land outside.
  auto input = testimages::Make(3, 2, 1, 16);
  testimages::FillWith(*input, [](uint32_t, int32_t x, int32_t y) { return x * 1000u + y * 10u; });
  auto output = testimages::Make(3, 2, 1, 16);
  Algorithm_Gaussian filter(Tools(), 300);
  ASSERT_TRUE(filter.Apply(input.get(), output.get()));
  for (int32_t x = 0; x < 3; ++x) {
    // The largest input sample is 2 x 1000 + 10 = 2010, and a weighted mean cannot exceed it.
    // Reading outside the row could break this bound.
    EXPECT_LE(testimages::Get(*output, 0, x, 0), 2010u);
  }
}

} // namespace
