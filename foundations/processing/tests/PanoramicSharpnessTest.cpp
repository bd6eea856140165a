/*
 * Tests the 3x3 trimmed mean and erosion residue on raw sample arrays, and the sharpness kernel
 * and its steps on whole images. Small inputs with hand-worked results come first, then constant
 * and noisy 12-bit images, then calls that must be refused. The last test recomputes both 3x3
 * filters sample by sample, so a faster row implementation has to match those definitions exactly,
 * ties and borders included. The random generators use fixed seeds, which keeps a failure
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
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
  // (45 - 13) / 5 truncates to 6. Dropping the true two largest, 9 and 8, would give 5, so this
  // value tells the tracked form from a sorted one.
  EXPECT_EQ(destination[4], (45 - 9 - 1 - 1 - 2) / 5);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_EQ(destination[i], source[i]) << "border sample " << i;
  }
  // 16-bit samples whose sum passes 16 bits.
  const uint16_t wide[9] = {60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000};
  uint16_t wideOut[9] = {};
  // Strides are in bytes, hence 6 for three 16-bit samples. The sum is 540000, and (540000 - 4 x
  // 60000) / 5 gives 60000 back.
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
      // A flat neighbourhood equals its own minimum, so nothing is left inside, while the border
      // keeps its sample. 0x7A3 returns as 0x7A0 because the 12-bit output drops the low four
      // bits.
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
  // A marker set before the refused calls: the check after the loop then shows that they returned
  // false without writing.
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

// The trimmed mean and the erosion residue (also in place), worked a row of lanes at a time,
// against their per-sample definitions: widths on both sides of the lane blocks (16 and 32
// samples), planes too small for any neighbourhood, strides wider than the rows, many ties and the
// whole range.
template <class T>
void CheckAgainstDefinitions(uint32_t top)
{
  std::mt19937 random(21);
  // The border takes two columns, so widths 17, 18 and 19 leave 15, 16 and 17 inner samples, and
  // 34 and 35 leave 32 and 33. 131 leaves 129, four blocks of 32 and one over. 1x1 and 2x7 have no
  // inner sample and must come back as copies.
  const uint32_t sizes[][2] = {{1, 1},  {2, 7},  {3, 3},  {17, 4},  {18, 5}, {19, 3},
                               {34, 6}, {35, 4}, {70, 9}, {131, 3}, {5, 40}};
  // Values 0..3 force many ties; the second pass uses the full range of T.
  for (const uint32_t spread : {3u, top}) {
    for (const auto& size : sizes) {
      const uint32_t w = size[0];
      const uint32_t h = size[1];
      SCOPED_TRACE(std::to_string(sizeof(T) * 8) + "-bit " + std::to_string(w) + "x" +
                   std::to_string(h) + " values to " + std::to_string(spread));
      // Three extra samples per row make a mix-up of width and stride show as wrong values.
      const uint32_t stride = w + 3;
      std::vector<T> source(static_cast<size_t>(stride) * h);
      for (T& v : source) {
        v = static_cast<T>(random() % (spread + 1));
      }
      const auto at = [&](const std::vector<T>& plane, uint32_t x, uint32_t y) {
        return static_cast<uint32_t>(plane[static_cast<size_t>(y) * stride + x]);
      };
      const auto inner = [&](uint32_t x, uint32_t y) {
        return x > 0 && y > 0 && x + 1 < w && y + 1 < h;
      };
      // Call this for inner samples only: x - 1 and y - 1 are unsigned and would wrap at the
      // border. k walks the neighbourhood row by row, with k = 4 the centre.
      const auto minimum = [&](const std::vector<T>& plane, uint32_t x, uint32_t y) {
        uint32_t m = at(plane, x, y);
        for (uint32_t k = 0; k < 9; ++k) {
          m = std::min(m, at(plane, x - 1 + k % 3, y - 1 + k / 3));
        }
        return m;
      };
      // The trimmed mean: the nine samples in neighbourhood order, two largest and two smallest
      // tracked without reordering.
      std::vector<T> trimmed(source.size(), T{0});
      ASSERT_TRUE(TrimmedMean3x3<T>(source.data(), static_cast<int32_t>(stride * sizeof(T)),
                                    trimmed.data(), static_cast<int32_t>(stride * sizeof(T)), w,
                                    h));
      // Starting from a copy keeps the border at its source values, which the second minimum reads
      // for samples next to the edge.
      std::vector<T> erosion = source;
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          if (!inner(x, y)) {
            ASSERT_EQ(at(trimmed, x, y), at(source, x, y)) << x << "," << y;
            continue;
          }
          int64_t sum = 0;
          int64_t tracked[4] = {};
          for (uint32_t k = 0; k < 9; ++k) {
            const int64_t s = at(source, x - 1 + k % 3, y - 1 + k / 3);
            sum += s;
            // The first two samples seed all four trackers, in the order largest, second largest,
            // smallest, second smallest. Sample 0 alone only adds to the sum.
            if (k == 1) {
              const int64_t first = at(source, x - 1, y - 1);
              tracked[0] = std::max(first, s);
              tracked[1] = std::min(first, s);
              tracked[2] = tracked[1];
              tracked[3] = tracked[0];
            } else if (k > 1) {
              // A sample replaces at most one tracker, and the value it pushes out is not handed
              // down. For 1, 2, 3 the largest goes from 2 to 3 while the second largest stays 1.
              // The order of these tests is part of the definition.
              if (s > tracked[0]) {
                tracked[0] = s;
              } else if (s > tracked[1]) {
                tracked[1] = s;
              } else if (s < tracked[2]) {
                tracked[2] = s;
              } else if (s < tracked[3]) {
                tracked[3] = s;
              }
            }
          }
          // Signed because the second smallest may still hold the largest sample, which is then
          // subtracted twice: 100, 0, 1..7 gives (128 - 207) / 5 = -15, which the cast to uint8_t
          // turns into 241.
          const int64_t mean = (sum - tracked[0] - tracked[1] - tracked[2] - tracked[3]) / 5;
          ASSERT_EQ(at(trimmed, x, y), static_cast<T>(mean)) << x << "," << y;
          erosion[static_cast<size_t>(y) * stride + x] = static_cast<T>(minimum(source, x, y));
        }
      }
      // The residue: S less the erosion of its erosion, the border copied.
      std::vector<T> residue(source.size(), T{0});
      ASSERT_TRUE(ErosionResidue<T>(source.data(), static_cast<int32_t>(stride * sizeof(T)),
                                    residue.data(), static_cast<int32_t>(stride * sizeof(T)), w,
                                    h));
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          // The difference cannot go below zero: each minimum includes its own centre, so eroding
          // twice never exceeds the source sample.
          const uint32_t expected = inner(x, y)
                                        ? static_cast<T>(at(source, x, y) - minimum(erosion, x, y))
                                        : at(source, x, y);
          ASSERT_EQ(at(residue, x, y), expected) << x << "," << y;
        }
      }
      // In place: the same samples.
      std::vector<T> inPlace = source;
      // With one buffer for both, written rows replace samples that later rows still need as
      // neighbours, so the result must match the separate-buffer run.
      ASSERT_TRUE(ErosionResidue<T>(inPlace.data(), static_cast<int32_t>(stride * sizeof(T)),
                                    inPlace.data(), static_cast<int32_t>(stride * sizeof(T)), w,
                                    h));
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
          ASSERT_EQ(at(inPlace, x, y), at(residue, x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(PanoramicSharpness, RowKernelsEqualThePerSampleDefinitions)
{
  CheckAgainstDefinitions<uint8_t>(255);
  CheckAgainstDefinitions<uint16_t>(65535);
}

} // namespace
