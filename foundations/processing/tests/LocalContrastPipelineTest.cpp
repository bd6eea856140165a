// The local contrast chain and its three pixel operations.

#include <gtest/gtest.h>

#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/LocalContrastPipeline.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;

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
    ASSERT_TRUE(AddScaledDetail(Tools(), 15, 127, out.get(), -1, 0, detail.get(), base.get()));
    EXPECT_EQ(Get(*out, 0, 0, 0), c.expected) << c.base << " " << c.detail;
  }
}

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
  auto other = Make(3, 2, 1, 16);
  EXPECT_FALSE(
      OffsetDifference(Tools(), 32768, out.get(), 65535, 0, subtrahend.get(), other.get()));
  EXPECT_FALSE(OffsetDifference(nullptr, 0, out.get(), 65535, 0, subtrahend.get(), minuend.get()));
}

TEST(LocalContrastPixelOperations, NormalisedProductMapsTheLargestProductOntoTheRange)
{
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
  auto same = Make(60, 50, 1, 12);
  EXPECT_FALSE(LocalContrastPipeline(Tools(), 1, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     same.get(), src.get()));
  EXPECT_FALSE(LocalContrastPipeline(nullptr, 0, 200, 700, 300, 32768, 15, 65535, 40, 60, 5,
                                     same.get(), src.get()));
}

// Too small for the reduction by five (9 / 1 columns against 17 / 3 rows): the chain stops there,
// before anything reads the planes the reduction would have made or the destination is written.
TEST(LocalContrastPipeline, StopsAtTheFirstFailedStep)
{
  auto src = Exposure(9, 17, 16);
  auto dst = Make(9, 17, 1, 16);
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
