// The distortion correction's identity forms, edge rule and failures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/processing/filters/Algorithm_Distortion.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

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

// Every width 1..40 and some odd heights, both depths, a mild and a strong distortion about
// centres inside and outside the image: the AVX2 and AVX-512 rows (those this processor runs)
// against the scalar rule, sample for sample.
TEST(Distortion, WideRowsMatchTheScalarRule)
{
  std::vector<VectorWidth> widths;
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  if (widths.empty()) {
    GTEST_SKIP() << "no AVX2";
  }
  const std::vector<std::vector<double>> sets = {
      {0.0032879, 0.99253, 0.00127847, -9.58284e-05}, {0.004, 0.85, 0.9, -0.3}, {0.0, 1.13}};
  for (uint32_t bits : {8u, 16u}) {
    for (int32_t h : {1, 3, 5, 7, 9, 17, 31}) {
      for (int32_t w = 1; w <= 40; ++w) {
        auto src = testimages::Make(w, h, 1, bits);
        const uint32_t top = (1u << bits) - 1;
        testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
          return static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) % (top + 1);
        });
        for (const auto& c : sets) {
          for (const auto& [cx, cy] : {std::pair{w / 2, h / 2}, std::pair{w, -2}}) {
            auto scalar = testimages::Make(w, h, 1, bits);
            ASSERT_TRUE(
                DistortionResample(src.get(), scalar.get(), c, cx, cy, VectorWidth::Scalar));
            for (VectorWidth width : widths) {
              SCOPED_TRACE(testing::Message()
                           << bits << " bits " << w << " x " << h << " centre " << cx << "," << cy
                           << " a " << c[1] << " width " << static_cast<int32_t>(width));
              auto wide = testimages::Make(w, h, 1, bits);
              ASSERT_TRUE(DistortionResample(src.get(), wide.get(), c, cx, cy, width));
              for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                  ASSERT_EQ(Get(*wide, 0, x, y), Get(*scalar, 0, x, y)) << x << "," << y;
                }
              }
            }
          }
        }
      }
    }
  }
}

// Rows wide enough for the mirrored groups about the centre and the runs read in place of
// gathers, with sources spread over one and over two rows within a group (the mild detector
// distortion, a strong one and pure magnifications), centres in the middle and off it: every
// width this processor runs against the scalar rule, sample for sample.
TEST(Distortion, WideImagesMatchTheScalarRule)
{
  std::vector<VectorWidth> widths;
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  if (widths.empty()) {
    GTEST_SKIP() << "no AVX2";
  }
  const std::vector<std::vector<double>> sets = {{0.0032879, 0.99253, 0.00127847, -9.58284e-05},
                                                 {0.004, 0.85, 0.9, -0.3},
                                                 {0.0, 1.13},
                                                 {0.0, 0.7}};
  const std::pair<int32_t, int32_t> sizes[] = {{173, 97}, {200, 37}, {64, 150}};
  for (uint32_t bits : {8u, 16u}) {
    for (const auto& [w, h] : sizes) {
      auto src = testimages::Make(w, h, 1, bits);
      const uint32_t top = (1u << bits) - 1;
      testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
        return static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) % (top + 1);
      });
      for (const auto& c : sets) {
        for (const auto& [cx, cy] : {std::pair{w / 2, h / 2}, std::pair{w / 3, h / 2 + 7}}) {
          auto scalar = testimages::Make(w, h, 1, bits);
          ASSERT_TRUE(DistortionResample(src.get(), scalar.get(), c, cx, cy, VectorWidth::Scalar));
          for (VectorWidth width : widths) {
            SCOPED_TRACE(testing::Message()
                         << bits << " bits " << w << " x " << h << " centre " << cx << "," << cy
                         << " a " << c[1] << " width " << static_cast<int32_t>(width));
            auto wide = testimages::Make(w, h, 1, bits);
            ASSERT_TRUE(DistortionResample(src.get(), wide.get(), c, cx, cy, width));
            auto image = testimages::Make(w, h, 1, bits);
            ASSERT_TRUE(src->CopyTo(*image));
            const bool inPlace = DistortionResampleInPlace(image.get(), c, cx, cy, width);
            for (int32_t y = 0; y < h; ++y) {
              for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(Get(*wide, 0, x, y), Get(*scalar, 0, x, y)) << x << "," << y;
                if (inPlace) {
                  ASSERT_EQ(Get(*image, 0, x, y), Get(*scalar, 0, x, y)) << x << "," << y;
                }
              }
            }
          }
        }
      }
    }
  }
}

// In place against from a copy, sample for sample, over small, odd and tall sizes, both depths,
// every row width this processor runs and centres inside and outside; a distortion that reaches
// too far across rows is refused with the image untouched.
TEST(Distortion, InPlaceMatchesTheCopy)
{
  std::vector<VectorWidth> widths = {VectorWidth::Scalar};
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  const std::vector<std::vector<double>> sets = {{0.0032879, 0.99253, 0.00127847, -9.58284e-05},
                                                 {0.004, 0.85, 0.9, -0.3},
                                                 {0.0, 1.13},
                                                 {0.0, 0.7}};
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1},    {5, 3},    {17, 9}, {40, 31},
                                               {33, 130}, {130, 33}, {64, 64}};
  for (uint32_t bits : {8u, 16u}) {
    for (const auto& [w, h] : sizes) {
      auto src = testimages::Make(w, h, 1, bits);
      const uint32_t top = (1u << bits) - 1;
      testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
        return static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) % (top + 1);
      });
      for (const auto& c : sets) {
        for (const auto& [cx, cy] :
             {std::pair{w / 2, h / 2}, std::pair{w / 3, h - 1}, std::pair{w, -2}}) {
          auto expected = testimages::Make(w, h, 1, bits);
          ASSERT_TRUE(
              DistortionResample(src.get(), expected.get(), c, cx, cy, VectorWidth::Scalar));
          for (VectorWidth width : widths) {
            SCOPED_TRACE(testing::Message()
                         << bits << " bits " << w << " x " << h << " centre " << cx << "," << cy
                         << " a " << c[1] << " width " << static_cast<int32_t>(width));
            auto image = testimages::Make(w, h, 1, bits);
            ASSERT_TRUE(src->CopyTo(*image));
            const bool done = DistortionResampleInPlace(image.get(), c, cx, cy, width);
            const VXImage& wanted = done ? *expected : *src;
            for (int32_t y = 0; y < h; ++y) {
              for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(Get(*image, 0, x, y), Get(wanted, 0, x, y)) << x << "," << y;
              }
            }
            // The mild distortions of the detectors are always done in place.
            if (c[1] > 0.9 && c[1] < 1.0) {
              EXPECT_TRUE(done);
            }
          }
        }
      }
    }
  }
}

// The rows of scales the resampling takes from its table against the extended-precision scale,
// bit for bit, with every row width this processor runs: every row of small extents and a few
// rows of a detector's, for mild distortions and for one whose terms cancel.
TEST(Distortion, ScaleRowsAreTheExactScales)
{
  std::vector<VectorWidth> widths = {VectorWidth::Scalar};
  if (__builtin_cpu_supports("avx2") != 0) {
    widths.push_back(VectorWidth::Avx2);
  }
  if (WidestVectors() == VectorWidth::Avx512) {
    widths.push_back(VectorWidth::Avx512);
  }
  const std::vector<std::vector<double>> sets = {
      {0.0032879, 0.99253, 0.00127847, -9.58284e-05}, {0.004, 0.85, 0.9, -0.3}, {0.0, 1.13}};
  struct Extent
  {
    int32_t maxDx;
    int32_t maxDy;
    std::vector<int32_t> rows; // empty: every row
  };
  const Extent extents[] = {{0, 0, {}}, {5, 2, {}}, {130, 77, {}}, {1200, 1500, {0, 1, 777, 1500}}};
  for (const auto& c : sets) {
    for (const Extent& extent : extents) {
      std::vector<int32_t> rows = extent.rows;
      if (rows.empty()) {
        rows.resize(static_cast<size_t>(extent.maxDy) + 1);
        for (int32_t d = 0; d <= extent.maxDy; ++d) {
          rows[static_cast<size_t>(d)] = d;
        }
      }
      for (VectorWidth width : widths) {
        for (int32_t d : rows) {
          SCOPED_TRACE(testing::Message()
                       << "a " << c[1] << " extent " << extent.maxDx << " x " << extent.maxDy
                       << " row " << d << " width " << static_cast<int32_t>(width));
          std::vector<double> scales;
          ASSERT_TRUE(DistortionScaleRow(c, extent.maxDx, extent.maxDy, d, width, scales));
          ASSERT_EQ(scales.size(), static_cast<size_t>(extent.maxDx) + 1);
          for (int32_t a = 0; a <= extent.maxDx; ++a) {
            const double expected = DistortionScale(c, int64_t{a} * a + int64_t{d} * d);
            ASSERT_EQ(std::memcmp(&scales[static_cast<size_t>(a)], &expected, sizeof(expected)), 0)
                << a;
          }
        }
      }
    }
  }
  std::vector<double> scales;
  EXPECT_FALSE(DistortionScaleRow(sets[0], 10, 10, 11, VectorWidth::Scalar, scales));
  EXPECT_FALSE(DistortionScaleRow(sets[0], 10, 10, -1, VectorWidth::Scalar, scales));
}

// The scale with its powers written out, against the generic power, at every squared distance
// about the centre of an image up to 724 x 362.
TEST(Distortion, ScaleMatchesTheGenericPowers)
{
  const std::vector<std::vector<double>> sets = {
      {0.0032879, 0.99253, 0.00127847, -9.58284e-05}, {0.004, 0.85, 0.9, -0.3, 0.01}, {0.0, 1.13}};
  for (const auto& c : sets) {
    for (int64_t k = 0; k <= (int64_t{1} << 18); ++k) {
      const long double r =
          std::sqrt(static_cast<long double>(k)) * static_cast<long double>(kDistortionPixelPitch);
      double expected = 0.0;
      if (r != 0.0L) {
        double sum = 0.0;
        for (size_t i = 0; i < c.size(); ++i) {
          sum += c[i] * static_cast<double>(IntegerPower(r, static_cast<int32_t>(i)));
        }
        expected = static_cast<double>(sum / r);
      }
      const double scale = DistortionScale(c, k);
      ASSERT_EQ(std::memcmp(&scale, &expected, sizeof(scale)), 0) << k;
    }
  }
}

} // namespace
