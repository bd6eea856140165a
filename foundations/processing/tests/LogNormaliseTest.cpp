// The logarithmic normalisation, including samples above the stated maximum and flat planes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/LogNormalise.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Get;
using testimages::Make;
using testimages::Tools;

TEST(LogNormalise, BrightEndsHighDarkEndsLow)
{
  auto src = Make(4, 1, 1, 12);
  auto dst = Make(4, 1, 1, 12);
  const uint32_t values[4] = {0, 1000, 4000, 4095};
  for (int32_t x = 0; x < 4; ++x) {
    testimages::Set(*src, 0, x, 0, values[x]);
  }
  ASSERT_TRUE(LogNormalise(Tools(), 0, dst.get(), src.get()));
  const auto v = [](uint32_t s) {
    return s == 4095 ? 0.0 : std::trunc(std::log(4095.0 - s) * 1024.0);
  };
  const double lo = v(4095);
  const double hi = v(0);
  EXPECT_EQ(Get(*dst, 0, 0, 0), 0u);
  EXPECT_EQ(Get(*dst, 0, 3, 0), 4094u);
  EXPECT_EQ(Get(*dst, 0, 1, 0),
            static_cast<uint32_t>(4095.0 - (4095.0 * (v(1000) - lo) / (hi - lo) + 0.5)));
}

TEST(LogNormalise, SamplesAboveTheMaximumAndFlatPlanesAreDefined)
{
  // 12 bits stored in 16-bit containers can carry larger values; they count as the maximum.
  auto src = Make(3, 1, 1, 12);
  auto dst = Make(3, 1, 1, 12);
  testimages::Set(*src, 0, 0, 0, 0);
  testimages::Set(*src, 0, 1, 0, 4095);
  testimages::Set(*src, 0, 2, 0, 60000);
  ASSERT_TRUE(LogNormalise(Tools(), 0, dst.get(), src.get()));
  EXPECT_EQ(Get(*dst, 0, 2, 0), Get(*dst, 0, 1, 0));
  auto flat = Make(5, 5, 1, 8);
  testimages::FillWith(*flat, [](uint32_t, int32_t, int32_t) { return 40u; });
  auto out = Make(5, 5, 1, 8);
  ASSERT_TRUE(LogNormalise(Tools(), 0, out.get(), flat.get()));
  EXPECT_EQ(Get(*out, 0, 0, 0), 254u);
  EXPECT_EQ(Get(*out, 0, 4, 4), 254u);
  EXPECT_FALSE(LogNormalise(nullptr, 0, out.get(), flat.get()));
}

// The table gives the plane LogNormalise makes, sample by sample, samples above the maximum
// taking the last entry; it is bounded when the logarithms fall over the samples' range, and it
// refuses 8-bit planes.
TEST(LogNormalise, TableGivesThePlane)
{
  for (const uint32_t bits : {12u, 16u}) {
    auto src = Make(37, 11, 1, bits);
    const uint32_t top = (1u << bits) - 1;
    testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
      return (static_cast<uint32_t>(x * 977 + y * 131) % (top + 1) + (x == 5 ? 90u : 0u)) & 0xffffu;
    });
    auto dst = Make(37, 11, 1, bits);
    ASSERT_TRUE(LogNormalise(Tools(), 0, dst.get(), src.get()));
    std::vector<uint16_t> table;
    bool bounded = false;
    ASSERT_TRUE(LogNormaliseTable(0, src.get(), table, bounded));
    ASSERT_EQ(table.size(), static_cast<size_t>(top) + 1);
    EXPECT_TRUE(bounded);
    for (int32_t y = 0; y < 11; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t s = std::min(Get(*src, 0, x, y), top);
        ASSERT_EQ(Get(*dst, 0, x, y), table[s]) << bits << "-bit at " << x << "," << y;
      }
    }
  }
  auto eight = Make(4, 4, 1, 8);
  std::vector<uint16_t> table;
  bool bounded = true;
  EXPECT_FALSE(LogNormaliseTable(0, eight.get(), table, bounded));
  EXPECT_FALSE(bounded);
}

} // namespace
