/*
 * Checks a median filter that overwrites the caller's line of samples in place. Each filter gets
 * the line, its sample count, the bytes per sample and the window width, then Prepare must succeed
 * once before Apply runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundations/processing/histogram/MedianFilterBuffer1D.h"

namespace {

TEST(MedianFilterBuffer1D, WindowThreeKeepsTheBorders)
{
  std::vector<uint8_t> line = {1, 9, 2, 8, 3};
  MedianFilterBuffer1D filter(line.data(), 5, 1, 3);
  ASSERT_TRUE(filter.Prepare());
  ASSERT_TRUE(filter.Apply());
  // Medians come from the original samples: the third is the median of 9, 2, 8, so 8; reading the
  // already written 2 in place of 9 would give 2.
  EXPECT_EQ(line, (std::vector<uint8_t>{1, 2, 8, 3, 3}));
}

TEST(MedianFilterBuffer1D, RefusesEvenWindowsMissingLinesAndASecondPrepare)
{
  std::vector<uint16_t> line = {1, 2, 3, 4};
  MedianFilterBuffer1D even(line.data(), 4, 2, 4);
  EXPECT_FALSE(even.Prepare());
  EXPECT_FALSE(even.Apply());
  MedianFilterBuffer1D missing(nullptr, 4, 2, 3);
  EXPECT_FALSE(missing.Prepare());
  MedianFilterBuffer1D twice(line.data(), 4, 2, 3);
  EXPECT_TRUE(twice.Prepare());
  EXPECT_FALSE(twice.Prepare());
  MedianFilterBuffer1D oddSize(line.data(), 4, 3, 3);
  EXPECT_FALSE(oddSize.Prepare());
}

// The large-window path selects instead of sorting; both must give the rank window/2 value, and a
// line shorter than the window stays as it is.
TEST(MedianFilterBuffer1D, LargeWindowsAndShortLinesOver32BitSamples)
{
  // The largest value catches signed comparison: the first full window's median is 7, but would be
  // 4 if 0xFFFFFFFF sorted as -1.
  std::vector<uint32_t> line = {7, 0xFFFFFFFFu, 3, 9, 1, 4, 8, 2, 6, 5};
  std::vector<uint32_t> expected = line;
  // Only positions 3 to 6 have three neighbours on both sides; the rest keep their copied input.
  for (int p = 3; p < 7; ++p) {
    std::vector<uint32_t> w(line.begin() + p - 3, line.begin() + p + 4);
    std::sort(w.begin(), w.end());
    expected[p] = w[3];
  }
  MedianFilterBuffer1D filter(line.data(), 10, 4, 7);
  ASSERT_TRUE(filter.Prepare());
  ASSERT_TRUE(filter.Apply());
  EXPECT_EQ(line, expected);

  std::vector<uint8_t> shortLine = {5, 1, 4};
  MedianFilterBuffer1D shortFilter(shortLine.data(), 3, 1, 9);
  ASSERT_TRUE(shortFilter.Prepare());
  ASSERT_TRUE(shortFilter.Apply());
  EXPECT_EQ(shortLine, (std::vector<uint8_t>{5, 1, 4}));
}

} // namespace
