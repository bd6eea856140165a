// The distortion correction's identity forms, edge rule and failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_Distortion.h"
#include "foundations/processing/tests/TestImages.h"

namespace {

using testimages::Get;
using testimages::Tools;

std::unique_ptr<VXImage> Pattern(int32_t w, int32_t h, uint32_t bits)
{
  auto image = testimages::Make(w, h, 1, bits);
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 7 + y * 13) % 200);
  });
  return image;
}

TEST(Distortion, IdentityCoefficientsCopy)
{
  const std::vector<std::vector<double>> identities = {
      {0.0, 1.0}, {0.0, 0.0}, {0.0}, {0.0, 1.0, 0.0}};
  for (const auto& c : identities) {
    auto src = Pattern(40, 30, 8);
    auto out = testimages::Make(40, 30, 1, 8);
    Algorithm_Distortion filter(Tools(), c.data(), static_cast<uint8_t>(c.size()), 20, 15);
    ASSERT_TRUE(filter.Apply(src.get(), out.get()));
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        ASSERT_EQ(Get(*out, 0, x, y), Get(*src, 0, x, y));
      }
    }
  }
}

TEST(Distortion, SourcesNearTheEdgeKeepTheirOwnValue)
{
  // Scale 1.1 sends the outer ring beyond the edge; those pixels keep their value.
  const double c[2] = {0.0, 1.1};
  auto src = Pattern(40, 30, 16);
  auto out = testimages::Make(40, 30, 1, 16);
  Algorithm_Distortion filter(Tools(), c, 2, 20, 15);
  ASSERT_TRUE(filter.Apply(src.get(), out.get()));
  EXPECT_EQ(Get(*out, 0, 0, 0), Get(*src, 0, 0, 0));
  EXPECT_EQ(Get(*out, 0, 39, 29), Get(*src, 0, 39, 29));
  EXPECT_EQ(Get(*out, 0, 20, 15), Get(*src, 0, 20, 15));
}

TEST(Distortion, Failures)
{
  const double c[3] = {0.0, 1.0, 0.001};
  auto src = Pattern(40, 30, 8);
  auto small = testimages::Make(20, 30, 1, 8);
  Algorithm_Distortion filter(Tools(), c, 3, 20, 15);
  EXPECT_FALSE(filter.Apply(src.get(), small.get()));
  Algorithm_Distortion empty(Tools(), c, 0, 20, 15);
  auto out = testimages::Make(40, 30, 1, 8);
  EXPECT_FALSE(empty.Apply(src.get(), out.get()));
  EXPECT_FALSE(filter.Process(nullptr));
}

} // namespace
