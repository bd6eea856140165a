// The first-version cephalometric filter applied end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"
#include "foundations/processing/tests/TestImages.h"

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;

// Samples are fractions of the depth's maximum: 0.2 outside the ellipse, 0.5 and up inside it. At
// 230 x 250 and 12 bits the centre has r = 0 and texture 2 * 0.04, so 0.93 * 4095 is stored as
// 3808.
std::unique_ptr<VXImage> Exposure(int32_t w, int32_t h, uint32_t bits)
{
  auto image = Make(w, h, 1, bits);
  const double top = static_cast<double>((1u << bits) - 1);
  testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const double dx = (x - w / 2) / (0.4 * w);
    const double dy = (y - h / 2) / (0.45 * h);
    const double r = dx * dx + dy * dy;
    const double v = r < 1.0 ? 0.5 + 0.35 * (1.0 - r) + ((x / 6 + y / 9) % 3) * 0.04 : 0.2;
    return static_cast<uint32_t>(std::min(top, v * top));
  });
  return image;
}

TEST(CEPHV1Filter, EveryTypeSucceedsWithinTheWindow)
{
  // BONE and EDGES (26, 27) run the LINEAR kernel instead of failing every image.
  for (uint32_t bits : {11u, 12u, 14u, 16u}) {
    for (int32_t type : {24, 25, 26, 27}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, type " << type);
      auto input = Exposure(230, 250, bits);
      auto output = Make(230, 250, 1, bits);
      Algorithm_CEPHV1Filter filter(Tools(), type);
      ASSERT_TRUE(filter.Apply(input.get(), output.get()));
      // KernelType reports the kernel that is used, so 26 and 27 read back as 24 while 24 and 25
      // read back as themselves.
      EXPECT_EQ(filter.KernelType(), type >= 26 ? 24 : type);
      uint32_t top = 0;
      for (int32_t y = 0; y < 250; ++y) {
        for (int32_t x = 0; x < 230; ++x) {
          top = std::max(top, Get(*output, 0, x, y));
        }
      }
      EXPECT_LE(top, (1u << bits) - 1);
      // The upper bound alone would also accept an all-zero output.
      EXPECT_GT(top, 0u);
    }
  }
}

TEST(CEPHV1Filter, ModeAcceptsOnlyItsRange)
{
  // The two refused modes come first, so the value read back can only be the accepted 1008.
  Algorithm_CEPHV1Filter filter(Tools(), 24);
  EXPECT_FALSE(filter.SetMode(1000));
  EXPECT_FALSE(filter.SetMode(1009));
  EXPECT_TRUE(filter.SetMode(1008));
  EXPECT_EQ(filter.GetMode(), 1008);
  auto input = Exposure(64, 64, 12);
  // A null output makes Apply return false even though the input and the mode are valid.
  EXPECT_FALSE(filter.Apply(input.get(), nullptr));
}

} // namespace
