// The plane operations of the enhancement kernels on small hand-made planes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundations/imaging/VXRect.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/QuotientBy.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

using testimages::Tools;

TEST(MakeGaussianTaps, SymmetricTableSummingNear65535)
{
  int32_t taps[19] = {};
  const uint32_t divisor = MakeGaussianTaps(200, taps, 19);
  uint32_t sum = 0;
  for (int32_t i = 0; i < 19; ++i) {
    EXPECT_EQ(taps[i], taps[18 - i]);
    sum += static_cast<uint32_t>(taps[i]);
    if (i > 0 && i <= 9) {
      EXPECT_GE(taps[i], taps[i - 1]);
    }
  }
  EXPECT_EQ(divisor, sum);
  EXPECT_NEAR(static_cast<double>(divisor), 65535.0, 10.0);
  EXPECT_EQ(MakeGaussianTaps(200, nullptr, 19), 0u);
  EXPECT_EQ(MakeGaussianTaps(200, taps, 0), 0u);
}

// A 3-sample row under a 7-tap kernel reads reflected samples with the end sample repeated:
// positions -1, -2, -3 read 0, 1, 2 and positions 3, 4, 5 read 2, 1, 0.
TEST(ConvolveRowsTransposed, ReflectsAboutTheRowEndsRepeatingTheEndSample)
{
  const uint16_t row[3] = {10, 200, 3000};
  struct Case
  {
    int32_t tap;   // the only non-zero tap
    int32_t at;    // output position
    uint16_t read; // the sample it must read
  };
  const Case cases[] = {{2, 0, 10},  {1, 0, 200}, {0, 0, 3000}, {4, 2, 3000},
                        {5, 2, 200}, {6, 2, 10},  {6, 1, 200},  {0, 2, 10}};
  for (const Case& c : cases) {
    int32_t taps[7] = {};
    taps[c.tap] = 1;
    uint16_t out[3] = {};
    ConvolveRowsTransposed(row, out, 3, 1, 6, 0, 2, taps, 7, 1, false);
    EXPECT_EQ(out[c.at], c.read) << "tap " << c.tap << " at " << c.at;
  }
  // A kernel longer than twice the row wraps its index instead of leaving the row.
  int32_t taps[11] = {};
  taps[0] = 1; // position -5 of output 0: reflected index 4 wraps to 1
  uint16_t out[3] = {};
  ConvolveRowsTransposed(row, out, 3, 1, 6, 0, 2, taps, 11, 1, false);
  EXPECT_EQ(out[0], 200);
}

TEST(ConvolveRowsTransposed, RoundsToNearestOnlyWhenAsked)
{
  const uint8_t row[4] = {1, 2, 2, 2};
  const int32_t taps[3] = {1, 1, 1};
  uint8_t down[4] = {};
  uint8_t nearest[4] = {};
  ConvolveRowsTransposed(row, down, 4, 1, 4, 0, 1, taps, 3, 3, false);
  ConvolveRowsTransposed(row, nearest, 4, 1, 4, 0, 1, taps, 3, 3, true);
  // Output 0 sums 1 + 1 + 2 (position -1 reads sample 0); the rounding start is the divisor's
  // half rounded up.
  EXPECT_EQ(down[0], 1);    // 4 / 3
  EXPECT_EQ(nearest[0], 2); // (4 + 2) / 3
  EXPECT_EQ(down[3], 2);    // 6 / 3
  EXPECT_EQ(nearest[3], 2); // (6 + 2) / 3
}

TEST(DifferenceOfGaussians, GivesBlurAPlusOffsetMinusBlurBAndItsRange)
{
  auto src = testimages::Make(9, 7, 1, 8);
  testimages::FillWith(*src,
                       [](uint32_t, int32_t x, int32_t y) { return (x * 31 + y * 17) % 200; });
  auto dst = testimages::Make(9, 7, 1, 8);
  auto blurred = testimages::Make(9, 7, 1, 8);
  std::vector<uint8_t> work(9 * 7);
  const int32_t identity[1] = {1};
  const int32_t box[3] = {1, 1, 1};
  int32_t minOut = -1;
  int32_t maxOut = -1;
  ASSERT_TRUE(DifferenceOfGaussians(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0),
                                    blurred->GetPlaneAs<uint8_t>(0), work.data(), 9, 7,
                                    src->GetStride(), dst->GetStride(), blurred->GetStride(),
                                    identity, 1, 1, box, 3, 3, 50, minOut, maxOut, false));
  int32_t lo = 255;
  int32_t hi = 0;
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      const auto expected = static_cast<uint8_t>(testimages::Get(*src, 0, x, y) + 50 -
                                                 testimages::Get(*blurred, 0, x, y));
      EXPECT_EQ(testimages::Get(*dst, 0, x, y), expected) << x << "," << y;
      lo = std::min<int32_t>(lo, expected);
      hi = std::max<int32_t>(hi, expected);
    }
  }
  EXPECT_EQ(minOut, std::min(lo, 100)); // starts at twice the offset
  EXPECT_EQ(maxOut, hi);
}

// The separable convolution and the difference of Gaussians as first built: the row pass
// written transposed (row y into column height - 1 - y of the work plane), then the same pass
// over the work rows written back transposed, bottom-up through each column.
template <class T>
void TransposedSeparable(const std::vector<T>& src, std::vector<T>& dst, int32_t w, int32_t h,
                         const int32_t* taps, int32_t count, uint32_t divisor, bool nearest)
{
  const auto sample = static_cast<int32_t>(sizeof(T));
  std::vector<T> work(src.size());
  ConvolveRowsTransposed(src.data(), work.data() + (h - 1), w, h, w * sample, -sample, h * sample,
                         taps, count, divisor, nearest);
  ConvolveRowsTransposed(work.data(), dst.data() + static_cast<size_t>(h - 1) * w, h, w, h * sample,
                         sample, -w * sample, taps, count, divisor, nearest);
}

template <class T>
void TransposedDifference(const std::vector<T>& src, std::vector<T>& dst, std::vector<T>& blurred,
                          int32_t w, int32_t h, const int32_t* tapsA, int32_t countA,
                          uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                          uint32_t divisorB, int32_t offset, int32_t& mn, int32_t& mx)
{
  const auto sample = static_cast<int32_t>(sizeof(T));
  TransposedSeparable(src, blurred, w, h, tapsB, countB, divisorB, false);
  std::vector<T> work(src.size());
  ConvolveRowsTransposed(src.data(), work.data() + (h - 1), w, h, w * sample, -sample, h * sample,
                         tapsA, countA, divisorA, false);
  ConvolveRowsTransposedMinus(work.data(), dst.data() + static_cast<size_t>(h - 1) * w, h, w,
                              h * sample, sample, -w * sample,
                              blurred.data() + static_cast<size_t>(h - 1) * w, sample, -w * sample,
                              tapsA, countA, divisorA, offset, mn, mx, false);
}

// The passes now run row-major (the column pass a whole row at a time); every sample, the range
// and the blurred plane must stay as the transposed passes gave them: odd sizes, single rows and
// columns, uneven taps (so a reversed kernel would show), even tap counts and kernels longer
// than the plane, truncating and rounding, and the source taken as the destination.
template <class T>
void CheckRowMajorPasses(std::mt19937& rng)
{
  struct Size
  {
    int32_t w;
    int32_t h;
  };
  const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {33, 17}, {6, 40}};
  for (const Size size : sizes) {
    for (const int32_t count : {1, 3, 8, 25, 41}) {
      const int32_t w = size.w;
      const int32_t h = size.h;
      std::vector<T> src(static_cast<size_t>(w) * h);
      const uint32_t top = sizeof(T) == 1 ? 255u : (sizeof(T) == 2 ? 65535u : 1000000u);
      for (T& v : src) {
        v = static_cast<T>(rng() % (top + 1));
      }
      std::vector<int32_t> tapsA(static_cast<size_t>(count));
      std::vector<int32_t> tapsB(static_cast<size_t>(count) + 2);
      uint32_t sumA = 0;
      uint32_t sumB = 0;
      for (int32_t& t : tapsA) {
        t = static_cast<int32_t>(rng() % 300);
        sumA += static_cast<uint32_t>(t);
      }
      for (int32_t& t : tapsB) {
        t = static_cast<int32_t>(rng() % 300);
        sumB += static_cast<uint32_t>(t);
      }
      const uint32_t divisorA = sumA + 1;
      const uint32_t divisorB = sumB + 1;
      const auto sample = static_cast<int32_t>(sizeof(T));
      const std::string where = "size " + std::to_string(w) + "x" + std::to_string(h) + " taps " +
                                std::to_string(count) + " sample " + std::to_string(sample);
      for (const bool nearest : {false, true}) {
        std::vector<T> expected(src.size());
        TransposedSeparable(src, expected, w, h, tapsA.data(), count, divisorA, nearest);
        std::vector<T> work(src.size());
        std::vector<T> out(src.size());
        ASSERT_TRUE(SeparableConvolve(src.data(), out.data(), work.data(), w, h, tapsA.data(),
                                      count, divisorA, w * sample, w * sample, nearest));
        EXPECT_EQ(out, expected) << where << " nearest " << nearest;
        std::vector<T> inPlace(src);
        ASSERT_TRUE(SeparableConvolve(inPlace.data(), inPlace.data(), work.data(), w, h,
                                      tapsA.data(), count, divisorA, w * sample, w * sample,
                                      nearest));
        EXPECT_EQ(inPlace, expected) << where << " in place, nearest " << nearest;
      }
      const int32_t offset = static_cast<int32_t>(top / 2);
      std::vector<T> expected(src.size());
      std::vector<T> expectedBlur(src.size());
      int32_t expectedMin = 0;
      int32_t expectedMax = 0;
      TransposedDifference(src, expected, expectedBlur, w, h, tapsA.data(), count, divisorA,
                           tapsB.data(), count + 2, divisorB, offset, expectedMin, expectedMax);
      std::vector<T> out(src);
      std::vector<T> blurred(src.size());
      std::vector<T> work(src.size());
      int32_t mn = 0;
      int32_t mx = 0;
      ASSERT_TRUE(DifferenceOfGaussians(out.data(), out.data(), blurred.data(), work.data(), w, h,
                                        w * sample, w * sample, w * sample, tapsA.data(), count,
                                        divisorA, tapsB.data(), count + 2, divisorB, offset, mn, mx,
                                        false));
      EXPECT_EQ(out, expected) << where;
      EXPECT_EQ(blurred, expectedBlur) << where;
      EXPECT_EQ(mn, expectedMin) << where;
      EXPECT_EQ(mx, expectedMax) << where;
    }
  }
}

// The difference of 16-bit samples kept in 32 bits, and its two Gaussians kept apart, against the
// 32-bit instance on the same samples (64-bit sums): every width from 1 to 33 with odd heights, the
// equalisation's Gaussians and uneven taps whose divisor x offset comes to the edge of 32 bits,
// full-scale and bounded samples, truncating and rounding.
TEST(DifferenceOfGaussians, SixteenBitSamplesGiveTheThirtyTwoBitInstanceValues)
{
  std::mt19937 rng(51);
  std::vector<int32_t> narrow(7);
  std::vector<int32_t> wide(25);
  const uint32_t narrowDivisor = MakeGaussianTaps(100, narrow.data(), 7);
  const uint32_t wideDivisor = MakeGaussianTaps(400, wide.data(), 25);
  std::vector<int32_t> uneven(9);
  for (int32_t& t : uneven) {
    t = static_cast<int32_t>(rng() % 9000);
  }
  struct Kernels
  {
    const int32_t* tapsA;
    int32_t countA;
    uint32_t divisorA;
    const int32_t* tapsB;
    int32_t countB;
    uint32_t divisorB;
  };
  for (const int32_t offset : {65535, 40000}) {
    // Uneven taps summing to the largest divisor whose truncating sums stay in 32 bits (the
    // rounding ones then pass it, and the instance refuses them).
    const auto edge =
        static_cast<uint32_t>(std::numeric_limits<uint32_t>::max() / static_cast<uint32_t>(offset));
    int32_t unevenSum = 0;
    for (const int32_t t : uneven) {
      unevenSum += t;
    }
    uneven[4] += static_cast<int32_t>(edge) - unevenSum;
    const Kernels kernels[] = {
        {narrow.data(), 7, narrowDivisor, wide.data(), 25, wideDivisor},
        {uneven.data(), 9, edge, narrow.data(), 7, narrowDivisor},
    };
    for (int32_t w = 1; w <= 33; ++w) {
      for (const int32_t h : {1, 3, 9, 27}) {
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
        std::vector<uint16_t> src(n);
        for (uint16_t& v : src) {
          v = static_cast<uint16_t>(rng() % 3 == 0 ? offset : rng() % (offset + 1));
        }
        const std::vector<uint32_t> wideSrc(src.begin(), src.end());
        for (const Kernels& k : kernels) {
          for (const bool nearest : {false, true}) {
            std::vector<uint32_t> expected(n);
            std::vector<uint32_t> expectedBlur(n);
            std::vector<uint32_t> wideWork(n);
            int32_t expectedMin = 0;
            int32_t expectedMax = 0;
            ASSERT_TRUE(DifferenceOfGaussians(wideSrc.data(), expected.data(), expectedBlur.data(),
                                              wideWork.data(), w, h, w * 4, w * 4, w * 4, k.tapsA,
                                              k.countA, k.divisorA, k.tapsB, k.countB, k.divisorB,
                                              offset, expectedMin, expectedMax, nearest));
            std::vector<uint32_t> out(n);
            std::vector<uint16_t> blurred(n);
            // Rows of both kernels: the pair makes its two Gaussians in one sweep.
            std::vector<uint16_t> work(2 * n);
            int32_t mn = 0;
            int32_t mx = 0;
            const bool fits = static_cast<uint64_t>(k.divisorA) * static_cast<uint64_t>(offset) +
                                  (nearest ? k.divisorA / 2 + (k.divisorA & 1u) : 0u) <=
                              std::numeric_limits<uint32_t>::max();
            const std::string where = std::to_string(w) + "x" + std::to_string(h) + " divisor " +
                                      std::to_string(k.divisorA) + " offset " +
                                      std::to_string(offset) + " nearest " +
                                      std::to_string(nearest);
            ASSERT_EQ(DifferenceOfGaussians(src.data(), out.data(), blurred.data(), work.data(), w,
                                            h, w * 2, w * 4, w * 2, k.tapsA, k.countA, k.divisorA,
                                            k.tapsB, k.countB, k.divisorB, offset, mn, mx, nearest),
                      fits)
                << where;
            if (!fits) {
              continue;
            }
            EXPECT_EQ(out, expected) << where;
            EXPECT_TRUE(std::equal(blurred.begin(), blurred.end(), expectedBlur.begin())) << where;
            EXPECT_EQ(mn, expectedMin) << where;
            EXPECT_EQ(mx, expectedMax) << where;
            // The two Gaussians kept apart, the narrow one made in place of the samples.
            std::vector<uint16_t> pair(src);
            std::vector<uint16_t> pairBlurred(n);
            int32_t pairMin = 0;
            int32_t pairMax = 0;
            ASSERT_TRUE(GaussianPair(pair.data(), pair.data(), pairBlurred.data(), work.data(), w,
                                     h, w * 2, w * 2, w * 2, k.tapsA, k.countA, k.divisorA, k.tapsB,
                                     k.countB, k.divisorB, offset, pairMin, pairMax, nearest))
                << where;
            EXPECT_EQ(pairBlurred, blurred) << where;
            for (size_t i = 0; i < n; ++i) {
              ASSERT_EQ(static_cast<uint32_t>(pair[i]) + static_cast<uint32_t>(offset) -
                            pairBlurred[i],
                        expected[i])
                  << where << " sample " << i;
            }
            EXPECT_EQ(pairMin, expectedMin) << where;
            EXPECT_EQ(pairMax, expectedMax) << where;
            // The wide Gaussian's rows kept in two places: the same rows and range, nothing
            // written past either part.
            const int32_t split = h / 2;
            std::vector<uint16_t> splitNarrow(src);
            std::vector<uint16_t> upper(static_cast<size_t>(split) * static_cast<size_t>(w) + 1,
                                        0xabcd);
            std::vector<uint16_t> lower(n - static_cast<size_t>(split) * static_cast<size_t>(w) + 1,
                                        0xabcd);
            int32_t splitMin = 0;
            int32_t splitMax = 0;
            ASSERT_TRUE(GaussianPair(splitNarrow.data(), splitNarrow.data(),
                                     SplitRows{upper.data(), lower.data(), split, w * 2},
                                     work.data(), w, h, w * 2, w * 2, k.tapsA, k.countA, k.divisorA,
                                     k.tapsB, k.countB, k.divisorB, offset, splitMin, splitMax,
                                     nearest))
                << where;
            EXPECT_EQ(splitNarrow, pair) << where;
            upper.insert(upper.end() - 1, lower.begin(), lower.end() - 1);
            EXPECT_TRUE(std::equal(pairBlurred.begin(), pairBlurred.end(), upper.begin())) << where;
            EXPECT_EQ(upper.back(), 0xabcd) << where;
            EXPECT_EQ(lower.back(), 0xabcd) << where;
            EXPECT_EQ(splitMin, expectedMin) << where;
            EXPECT_EQ(splitMax, expectedMax) << where;
          }
        }
      }
    }
  }
}

TEST(SeparableConvolve, RowMajorPassesGiveTheTransposedPassesResults)
{
  std::mt19937 rng(23);
  CheckRowMajorPasses<uint8_t>(rng);
  CheckRowMajorPasses<uint16_t>(rng);
  CheckRowMajorPasses<uint32_t>(rng);
}

// 16-bit passes take their taps two at a time, sixteen or thirty-two outputs at once, where every
// tap is at most 32767: full-scale samples under the largest such taps (whose sums wrap in 32
// bits), odd and even tap counts, rows of every width to 40 and of several thirty-twos with every
// tail, against the transposed scalar passes; a tap of 32768 takes the tap-by-tap sums instead.
TEST(SeparableConvolve, SixteenBitTapPairsGiveTheTapByTapSums)
{
  std::mt19937 rng(77);
  for (const int32_t count : {1, 2, 7, 8, 25}) {
    for (const int32_t largest : {300, 32767, 32768}) {
      std::vector<int32_t> taps(static_cast<size_t>(count));
      uint32_t sum = 0;
      for (int32_t& t : taps) {
        t = static_cast<int32_t>(rng() % static_cast<uint32_t>(largest + 1));
        sum += static_cast<uint32_t>(t);
      }
      taps[static_cast<size_t>(count / 2)] = largest;
      sum += static_cast<uint32_t>(largest);
      std::vector<int32_t> widths;
      for (int32_t w = 1; w <= 40; ++w) {
        widths.push_back(w);
      }
      for (const int32_t w : {47, 63, 64, 65, 83, 96, 111}) {
        widths.push_back(w);
      }
      for (const int32_t w : widths) {
        for (const int32_t h : {1, 5, 27}) {
          std::vector<uint16_t> src(static_cast<size_t>(w) * static_cast<size_t>(h));
          for (uint16_t& v : src) {
            v = static_cast<uint16_t>(rng() % 4 == 0 ? 65535u : rng() % 65536u);
          }
          for (const bool nearest : {false, true}) {
            std::vector<uint16_t> expected(src.size());
            TransposedSeparable(src, expected, w, h, taps.data(), count, sum + 1, nearest);
            std::vector<uint16_t> work(src.size());
            std::vector<uint16_t> out(src.size());
            ASSERT_TRUE(SeparableConvolve(src.data(), out.data(), work.data(), w, h, taps.data(),
                                          count, sum + 1, w * 2, w * 2, nearest));
            EXPECT_EQ(out, expected) << w << "x" << h << " taps " << count << " largest " << largest
                                     << " nearest " << nearest;
          }
        }
      }
    }
  }
}

// 16-bit passes divide their sums eight at a time in doubles where the divisor is at least 2:
// sums that are exact multiples of the divisor (a single tap equal to it), sums near 2^32, and
// quotients past 16 bits (which keep their low 16 bits), for every row tail and odd heights,
// against the transposed scalar passes.
TEST(SeparableConvolve, SixteenBitQuotientsGiveTheIntegerOnes)
{
  std::mt19937 rng(91);
  struct Case
  {
    int32_t tap;
    uint32_t divisor;
  };
  for (const Case c : {Case{2, 2}, Case{3, 3}, Case{7, 7}, Case{65535, 65535}, Case{65535, 2},
                       Case{65535, 3}, Case{1, 2}, Case{1000, 999}, Case{65535, 65536}}) {
    for (int32_t w = 1; w <= 33; ++w) {
      for (const int32_t h : {1, 3, 9}) {
        std::vector<uint16_t> src(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (uint16_t& v : src) {
          v = static_cast<uint16_t>(rng() % 3 == 0 ? 65535u : rng() % 65536u);
        }
        for (const bool nearest : {false, true}) {
          std::vector<uint16_t> expected(src.size());
          TransposedSeparable(src, expected, w, h, &c.tap, 1, c.divisor, nearest);
          std::vector<uint16_t> work(src.size());
          std::vector<uint16_t> out(src.size());
          ASSERT_TRUE(SeparableConvolve(src.data(), out.data(), work.data(), w, h, &c.tap, 1,
                                        c.divisor, w * 2, w * 2, nearest));
          EXPECT_EQ(out, expected) << w << "x" << h << " tap " << c.tap << " divisor " << c.divisor
                                   << " nearest " << nearest;
        }
      }
    }
  }
}

TEST(GaussianBlurPlane, SmallSpreadCopiesAndLargerSmooths)
{
  auto src = testimages::Make(12, 10, 1, 8);
  testimages::FillWith(*src, [](uint32_t, int32_t x, int32_t y) { return (x * y * 37) % 256; });
  auto dst = testimages::Make(12, 10, 1, 8);
  ASSERT_TRUE(GaussianBlurPlane(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0), 12,
                                10, src->GetStride(), dst->GetStride(), 255, 20));
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      ASSERT_EQ(testimages::Get(*dst, 0, x, y), testimages::Get(*src, 0, x, y));
    }
  }
  // A single bright sample spreads into its neighbours.
  auto spike = testimages::Make(12, 10, 1, 16);
  testimages::Set(*spike, 0, 6, 5, 40000);
  auto blurred = testimages::Make(12, 10, 1, 16);
  ASSERT_TRUE(GaussianBlurPlane(spike->GetPlaneAs<const uint16_t>(0),
                                blurred->GetPlaneAs<uint16_t>(0), 12, 10, spike->GetStride(),
                                blurred->GetStride(), 65535, 100));
  EXPECT_LT(testimages::Get(*blurred, 0, 6, 5), 40000u);
  EXPECT_GT(testimages::Get(*blurred, 0, 7, 5), 0u);
  EXPECT_EQ(testimages::Get(*blurred, 0, 7, 5), testimages::Get(*blurred, 0, 5, 5));
}

// The difference made row by row as the smoothing is stored equals the smoothing's plane put
// through the difference afterwards: every width to 40, odd heights, in place and apart, a spread
// whose radius is 0 (a copy), clamping at both ends, 8 and 16 bits.
template <class T>
void CheckBlurDifference(std::mt19937& rng)
{
  const int32_t top = std::numeric_limits<T>::max();
  for (int32_t w = 1; w <= 40; ++w) {
    for (const int32_t h : {1, 3, 7, 21}) {
      const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
      std::vector<T> src(n);
      std::vector<T> minuend(n);
      for (size_t i = 0; i < n; ++i) {
        src[i] = static_cast<T>(rng() % (static_cast<uint32_t>(top) + 1));
        minuend[i] = static_cast<T>(rng() % (static_cast<uint32_t>(top) + 1));
      }
      const auto stride = static_cast<int32_t>(static_cast<size_t>(w) * sizeof(T));
      for (const uint32_t spread : {10u, 200u, 300u}) {
        for (const int32_t ceiling : {top, top / 3}) {
          const int32_t offset = top / 2;
          std::vector<T> expected(n);
          ASSERT_TRUE(
              GaussianBlurPlane(src.data(), expected.data(), w, h, stride, stride, top, spread));
          for (size_t i = 0; i < n; ++i) {
            expected[i] =
                static_cast<T>(std::clamp<int32_t>(minuend[i] + offset - expected[i], 0, ceiling));
          }
          std::vector<T> apart(n);
          ASSERT_TRUE(GaussianBlurDifferencePlane(src.data(), apart.data(), minuend.data(), w, h,
                                                  stride, stride, stride, top, spread, offset,
                                                  ceiling));
          std::vector<T> inPlace = src;
          ASSERT_TRUE(GaussianBlurDifferencePlane(inPlace.data(), inPlace.data(), minuend.data(), w,
                                                  h, stride, stride, stride, top, spread, offset,
                                                  ceiling));
          EXPECT_EQ(apart, expected) << w << "x" << h << " spread " << spread;
          EXPECT_EQ(inPlace, expected) << w << "x" << h << " spread " << spread << " in place";
        }
      }
    }
  }
}

TEST(GaussianBlurDifferencePlane, GivesTheDifferenceOfTheSmoothedPlane)
{
  std::mt19937 rng(5);
  CheckBlurDifference<uint8_t>(rng);
  CheckBlurDifference<uint16_t>(rng);
}

TEST(BlockMeanReduce, FiveFoldOfTwelveGivesTwoByTwoIgnoringTheRest)
{
  auto src = testimages::Make(12, 12, 1, 8);
  testimages::FillWith(*src, [](uint32_t, int32_t x, int32_t y) {
    return x >= 10 || y >= 10 ? 255u : static_cast<uint32_t>((x / 5) * 10 + (y / 5) * 100 + 1);
  });
  auto dst = testimages::Make(3, 3, 1, 8);
  ASSERT_TRUE(BlockMeanReduce(12, 12, src->GetPlaneAs<const uint8_t>(0),
                              dst->GetPlaneAs<uint8_t>(0), src->GetStride(), dst->GetStride(), 5));
  EXPECT_EQ(testimages::Get(*dst, 0, 0, 0), 1u);
  EXPECT_EQ(testimages::Get(*dst, 0, 1, 0), 11u);
  EXPECT_EQ(testimages::Get(*dst, 0, 0, 1), 101u);
  EXPECT_EQ(testimages::Get(*dst, 0, 1, 1), 111u);
  EXPECT_EQ(testimages::Get(*dst, 0, 2, 0), 0u); // never written
  EXPECT_EQ(testimages::Get(*dst, 0, 0, 2), 0u);
  // Rounded halves go up.
  uint8_t mean = 0;
  const uint8_t square[4] = {1, 2, 1, 2};
  ASSERT_TRUE(BlockMeanReduce(2, 2, square, &mean, 2, 1, 2));
  EXPECT_EQ(mean, 2);
  EXPECT_FALSE(BlockMeanReduce(4, 4, square, &mean, 2, 1, 0));
  EXPECT_FALSE(BlockMeanReduce(1, 4, square, &mean, 2, 1, 2));
}

TEST(BilinearExpand, FiveFoldOfTwoByTwoKeepsTheFallbackMargin)
{
  const uint16_t small[4] = {0, 100, 200, 300};
  auto fallback = testimages::Make(12, 12, 1, 16);
  testimages::FillWith(*fallback, [](uint32_t, int32_t, int32_t) { return 7777u; });
  auto dst = testimages::Make(12, 12, 1, 16);
  ASSERT_TRUE(BilinearExpand(5, small, dst->GetPlaneAs<uint16_t>(0),
                             fallback->GetPlaneAs<const uint16_t>(0), 12, 12, 4, dst->GetStride(),
                             fallback->GetStride()));
  for (int32_t i = 0; i < 12; ++i) {
    for (int32_t m = 10; m < 12; ++m) {
      EXPECT_EQ(testimages::Get(*dst, 0, m, i), 7777u);
      EXPECT_EQ(testimages::Get(*dst, 0, i, m), 7777u);
    }
  }
  // Source samples sit at (2, 2), (7, 2), (2, 7), (7, 7); the bands repeat the edge samples.
  EXPECT_EQ(testimages::Get(*dst, 0, 2, 2), 0u);
  EXPECT_EQ(testimages::Get(*dst, 0, 7, 2), 100u);
  EXPECT_EQ(testimages::Get(*dst, 0, 2, 7), 200u);
  EXPECT_EQ(testimages::Get(*dst, 0, 7, 7), 300u);
  EXPECT_EQ(testimages::Get(*dst, 0, 0, 0), 0u);
  EXPECT_EQ(testimages::Get(*dst, 0, 9, 9), 300u);
  EXPECT_EQ(testimages::Get(*dst, 0, 4, 2), 40u);  // 2/5 of the way: 40
  EXPECT_EQ(testimages::Get(*dst, 0, 2, 4), 80u);  // 2/5 of 200
  EXPECT_EQ(testimages::Get(*dst, 0, 4, 4), 120u); // 0.36*0 + 0.24*100 + 0.24*200 + 0.16*300
  EXPECT_EQ(testimages::Get(*dst, 0, 9, 4), 180u); // right band: column 1 vertically
  EXPECT_FALSE(BilinearExpand(0, small, dst->GetPlaneAs<uint16_t>(0), nullptr, 12, 12, 4,
                              dst->GetStride(), 0));
  EXPECT_FALSE(BilinearExpand(13, small, dst->GetPlaneAs<uint16_t>(0), nullptr, 12, 12, 4,
                              dst->GetStride(), 0));
}

// The block mean and the bilinear expansion as first written, in double precision sample by
// sample: the references of the integer row-by-row forms taken for power-of-two and odd factors.
template <class T>
void DoubleBlockMean(int32_t width, int32_t height, const std::vector<T>& src, std::vector<T>& dst,
                     int32_t f)
{
  const int32_t outWidth = width / f;
  const double area = static_cast<double>(f) * static_cast<double>(f);
  for (int32_t Y = 0; Y < height / f; ++Y) {
    for (int32_t X = 0; X < outWidth; ++X) {
      double sum = 0.0;
      for (int32_t y = 0; y < f; ++y) {
        for (int32_t x = 0; x < f; ++x) {
          sum += static_cast<double>(src[static_cast<size_t>(Y * f + y) * width + X * f + x]);
        }
      }
      dst[static_cast<size_t>(Y) * outWidth + X] = static_cast<T>(sum / area + 0.5);
    }
  }
}

template <class T>
void DoubleExpand(int32_t e, const std::vector<T>& src, int32_t srcWidth, std::vector<T>& dst,
                  int32_t width, int32_t height)
{
  const int32_t f = e / 2;
  const int32_t g = width / e;
  const int32_t k = height / e;
  auto s = [&](int32_t m, int32_t n) { return src[static_cast<size_t>(m) * srcWidth + n]; };
  auto put = [&](int32_t row, int32_t col, T v) {
    dst[static_cast<size_t>(row) * width + col] = v;
  };
  auto lerp = [e](T a, T b, int32_t c) {
    const double v =
        (static_cast<double>(e - c) * a + static_cast<double>(c) * b) / static_cast<double>(e);
    return static_cast<T>(v + 0.5);
  };
  auto band = [&](int32_t m, int32_t from, int32_t to) {
    for (int32_t row = from; row < to; ++row) {
      for (int32_t col = 0; col < f; ++col) {
        put(row, col, s(m, 0));
      }
      for (int32_t n = 0; n + 1 < g; ++n) {
        for (int32_t c = 0; c < e; ++c) {
          put(row, f + n * e + c, lerp(s(m, n), s(m, n + 1), c));
        }
      }
      for (int32_t col = f + (g - 1) * e; col < g * e; ++col) {
        put(row, col, s(m, g - 1));
      }
    }
  };
  const double e2 = static_cast<double>(e) * e;
  band(0, 0, f);
  for (int32_t m = 0; m + 1 < k; ++m) {
    for (int32_t r = 0; r < e; ++r) {
      const int32_t row = f + m * e + r;
      for (int32_t col = 0; col < f; ++col) {
        put(row, col, lerp(s(m, 0), s(m + 1, 0), r));
      }
      for (int32_t n = 0; n + 1 < g; ++n) {
        for (int32_t c = 0; c < e; ++c) {
          const double v = static_cast<double>((e - r) * (e - c)) / e2 * s(m, n) +
                           static_cast<double>((e - r) * c) / e2 * s(m, n + 1) +
                           static_cast<double>(r * (e - c)) / e2 * s(m + 1, n) +
                           static_cast<double>(r * c) / e2 * s(m + 1, n + 1);
          put(row, f + n * e + c, static_cast<T>(v + 0.5));
        }
      }
      for (int32_t col = f + (g - 1) * e; col < g * e; ++col) {
        put(row, col, lerp(s(m, g - 1), s(m + 1, g - 1), r));
      }
    }
  }
  band(k - 1, f + (k - 1) * e, k * e);
}

// Every factor the equalisation and the steps use and the odd ones around them, sizes that leave
// rows and columns over (and rows long enough for the vector lanes, with a tail), and samples up
// to the top of each type (where the sums are largest).
template <class T>
void CheckReduceAndExpand(std::mt19937& rng)
{
  const T top = std::numeric_limits<T>::max();
  for (const int32_t f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17}) {
    for (const int32_t width : {f, 2 * f + 1, 7 * f + 3, 71 * f + 1}) {
      for (const int32_t height : {f, 3 * f + 2, 5 * f}) {
        const std::string where = "factor " + std::to_string(f) + " " + std::to_string(width) +
                                  "x" + std::to_string(height) + " sample " +
                                  std::to_string(sizeof(T));
        std::vector<T> src(static_cast<size_t>(width) * height);
        for (T& v : src) {
          // A third of the samples at the very top.
          v = rng() % 3 == 0 ? top : static_cast<T>(rng() % (static_cast<uint64_t>(top) + 1));
        }
        const int32_t sw = width / f;
        const int32_t sh = height / f;
        const auto sample = static_cast<int32_t>(sizeof(T));
        std::vector<T> expected(static_cast<size_t>(sw) * sh);
        std::vector<T> reduced(expected.size());
        DoubleBlockMean(width, height, src, expected, f);
        ASSERT_TRUE(BlockMeanReduce(width, height, src.data(), reduced.data(), width * sample,
                                    sw * sample, f));
        EXPECT_EQ(reduced, expected) << where;
        // The expansion back to the full size from the source's first sw x sh samples.
        std::vector<T> small(src.begin(), src.begin() + static_cast<ptrdiff_t>(expected.size()));
        std::vector<T> want(src.size(), T{7});
        std::vector<T> got(src.size(), T{7});
        DoubleExpand(f, small, sw, want, width, height);
        ASSERT_TRUE(BilinearExpand(f, small.data(), got.data(), nullptr, width, height, sw * sample,
                                   width * sample, 0));
        EXPECT_EQ(got, want) << where;
      }
    }
  }
}

TEST(BlockMeanReduceAndBilinearExpand, IntegerFormsGiveTheDoubleResults)
{
  std::mt19937 rng(31);
  CheckReduceAndExpand<uint8_t>(rng);
  CheckReduceAndExpand<uint16_t>(rng);
  CheckReduceAndExpand<uint32_t>(rng);
}

// The multiply-and-correct quotient against the hardware division over the divisors and
// numerators where a rounded reciprocal goes wrong first: 1, powers of two and their neighbours,
// the largest divisors, and numerators at multiples of the divisor, one below them and at the top.
template <class U>
void CheckQuotients(std::mt19937_64& rng)
{
  const U top = std::numeric_limits<U>::max();
  std::vector<U> divisors = {1,     2,      3,   7,       10,      65535,      65536,
                             65537, 100003, top, top - 1, top / 2, top / 2 + 1};
  for (int i = 0; i < 40; ++i) {
    divisors.push_back(static_cast<U>(rng() % top) + 1);
  }
  for (const U d : divisors) {
    const QuotientBy<U> quotient(d);
    std::vector<U> numerators = {0,
                                 1,
                                 d - 1,
                                 d,
                                 top,
                                 top - 1,
                                 top - d,
                                 static_cast<U>(top / d * d),
                                 static_cast<U>(top / d * d - 1)};
    for (int i = 0; i < 200; ++i) {
      const U q = static_cast<U>(static_cast<U>(rng()) / d); // 0 .. top / d
      numerators.push_back(static_cast<U>(q * d));
      numerators.push_back(static_cast<U>(q * d + d - 1 > q * d ? q * d + d - 1 : q * d));
      numerators.push_back(static_cast<U>(rng()));
    }
    for (const U n : numerators) {
      ASSERT_EQ(quotient(n), static_cast<U>(n / d)) << n << " / " << d;
    }
  }
}

TEST(QuotientBy, EqualsTheDivisionForEveryKindOfOperand)
{
  std::mt19937_64 rng(5);
  CheckQuotients<uint32_t>(rng);
  CheckQuotients<uint64_t>(rng);
}

// The running mean as first written, summing every window afresh; src may be dst.
template <class T>
uint32_t WindowByWindowMean(const T* src, T* dst, uint32_t count, uint32_t window, int32_t offset)
{
  uint32_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t sum = 0;
    for (uint32_t j = i > window ? i - window : 0; j < i; ++j) {
      const int64_t v = static_cast<int64_t>(offset) + static_cast<int64_t>(src[j]);
      sum += static_cast<uint32_t>(std::max<int64_t>(0, v));
    }
    dst[i] = static_cast<T>(sum / window);
    total += static_cast<uint32_t>(dst[i]);
  }
  return total * 100u / count;
}

// Windows longer and shorter than the row, negative offsets that clip, and values whose sums
// wrap 32 bits (the sliding sum must wrap as the fresh sums do); in place as well.
template <class T>
void CheckSlidingMean(std::mt19937& rng, int64_t lowest, int64_t highest)
{
  for (const uint32_t count : {1u, 5u, 257u, 2100u}) {
    for (const uint32_t window : {1u, 3u, 100u, 500u, 5000u}) {
      for (const int32_t offset : {0, -40, 17}) {
        std::vector<T> src(count);
        for (T& v : src) {
          v = static_cast<T>(
              lowest + static_cast<int64_t>(rng() % static_cast<uint64_t>(highest - lowest + 1)));
        }
        std::vector<T> expected(count);
        const uint32_t expectedPercent =
            WindowByWindowMean(src.data(), expected.data(), count, window, offset);
        std::vector<T> out(count);
        uint32_t percent = 0;
        ASSERT_TRUE(RunningMean(src.data(), out.data(), count, &percent, window, offset));
        const std::string where = "count " + std::to_string(count) + " window " +
                                  std::to_string(window) + " offset " + std::to_string(offset);
        EXPECT_EQ(out, expected) << where;
        EXPECT_EQ(percent, expectedPercent) << where;
        std::vector<T> inPlace(src);
        std::vector<T> expectedInPlace(src);
        WindowByWindowMean(expectedInPlace.data(), expectedInPlace.data(), count, window, offset);
        ASSERT_TRUE(RunningMean(inPlace.data(), inPlace.data(), count, nullptr, window, offset));
        EXPECT_EQ(inPlace, expectedInPlace) << where << " in place";
      }
    }
  }
}

// The range of a row, taken sixteen or eight lanes at a time where the processor allows: every
// length to 80 and a few long rows with every tail, samples near both ends of the type (unsigned
// order, which signed lanes would get wrong), and a range already folded in that the row widens
// on one side only or not at all.
template <class T>
void CheckFoldRange(std::mt19937& rng)
{
  const T top = std::numeric_limits<T>::max();
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n <= 80; ++n) {
    lengths.push_back(n);
  }
  for (const int32_t n : {255, 256, 257, 1023, 2401}) {
    lengths.push_back(n);
  }
  for (const int32_t n : lengths) {
    std::vector<T> row(static_cast<size_t>(n));
    for (T& v : row) {
      const uint32_t pick = rng() % 4;
      v = pick == 0 ? static_cast<T>(top - rng() % 3)
                    : (pick == 1 ? static_cast<T>(rng() % 3) : static_cast<T>(rng()));
    }
    struct Start
    {
      T lo;
      T hi;
    };
    for (const Start start : {Start{top, 0}, Start{0, top}, Start{T(top / 2), T(top / 2)}}) {
      T expectedLo = start.lo;
      T expectedHi = start.hi;
      for (const T v : row) {
        expectedLo = std::min(expectedLo, v);
        expectedHi = std::max(expectedHi, v);
      }
      T lo = start.lo;
      T hi = start.hi;
      FoldRange(row.data(), n, lo, hi);
      EXPECT_EQ(lo, expectedLo) << n << " samples of " << sizeof(T) << " bytes";
      EXPECT_EQ(hi, expectedHi) << n << " samples of " << sizeof(T) << " bytes";
    }
  }
}

TEST(FoldRange, VectorLanesGiveTheSampleBySampleRange)
{
  std::mt19937 rng(5);
  CheckFoldRange<uint16_t>(rng);
  CheckFoldRange<uint32_t>(rng);
}

TEST(RunningMean, SlidingSumGivesTheWindowByWindowResults)
{
  std::mt19937 rng(41);
  CheckSlidingMean<uint8_t>(rng, 0, 255);
  CheckSlidingMean<uint16_t>(rng, 0, 65535);
  CheckSlidingMean<int32_t>(rng, -100, 65535);
  CheckSlidingMean<int32_t>(rng, 1 << 24, std::numeric_limits<int32_t>::max() - 100);
}

TEST(ExpandStep, RefusesASmallImageWithoutTheCellsTheFactorReads)
{
  auto dst = testimages::Make(12, 12, 1, 8);
  auto fallback = testimages::Make(12, 12, 1, 8);
  auto small = testimages::Make(5, 5, 1, 8);
  // 12 / 5 gives factor 2, which would read 6 source columns of 5.
  EXPECT_FALSE(ExpandStep(Tools(), 0, dst.get(), fallback.get(), small.get()));
  auto fitting = testimages::Make(6, 6, 1, 8);
  EXPECT_TRUE(ExpandStep(Tools(), 0, dst.get(), fallback.get(), fitting.get()));
  EXPECT_FALSE(ExpandStep(nullptr, 0, dst.get(), fallback.get(), fitting.get()));
  EXPECT_FALSE(ExpandStep(Tools(), 1, dst.get(), fallback.get(), fitting.get()));
}

TEST(ImageSteps, CheckToolsChannelShapeAndContainer)
{
  auto a = testimages::Make(10, 8, 1, 8);
  auto b = testimages::Make(10, 8, 1, 8);
  auto other = testimages::Make(10, 9, 1, 8);
  auto deep = testimages::Make(10, 8, 1, 12);
  auto half = testimages::Make(5, 4, 1, 8);
  EXPECT_TRUE(GaussianBlurStep(Tools(), 100, 0, a.get(), b.get()));
  EXPECT_FALSE(GaussianBlurStep(nullptr, 100, 0, a.get(), b.get()));
  EXPECT_FALSE(GaussianBlurStep(Tools(), 100, 1, a.get(), b.get()));
  EXPECT_FALSE(GaussianBlurStep(Tools(), 100, 0, a.get(), other.get()));
  EXPECT_FALSE(DilateStep(Tools(), 0, a.get(), deep.get()));
  EXPECT_TRUE(DilateStep(Tools(), 0, a.get(), b.get()));
  EXPECT_TRUE(ReduceStep(Tools(), 0, half.get(), a.get()));
  EXPECT_FALSE(ReduceStep(Tools(), 0, other.get(), a.get()));
  EXPECT_FALSE(RingClampStep(Tools(), 0, a.get(), b.get())); // a flat plane: nothing changes
}

TEST(Dilate3x3, KeepsTheBorderLinesAndTakesTheNeighbourhoodMaximum)
{
  auto src = testimages::Make(6, 5, 1, 8);
  testimages::FillWith(*src, [](uint32_t, int32_t x, int32_t y) { return (x * 13 + y * 7) % 50; });
  testimages::Set(*src, 0, 0, 2, 250); // on the left border: spreads inward only
  auto dst = testimages::Make(6, 5, 1, 8);
  ASSERT_TRUE(Dilate3x3(dst->GetPlaneAs<uint8_t>(0), src->GetPlaneAs<const uint8_t>(0), 6, 5,
                        src->GetStride(), dst->GetStride()));
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      if (x == 0 || y == 0 || x == 5 || y == 4) {
        EXPECT_EQ(testimages::Get(*dst, 0, x, y), testimages::Get(*src, 0, x, y));
      }
    }
  }
  EXPECT_EQ(testimages::Get(*dst, 0, 1, 1), 250u);
  EXPECT_EQ(testimages::Get(*dst, 0, 1, 3), 250u);
  EXPECT_NE(testimages::Get(*dst, 0, 2, 2), 250u);
}

TEST(RingRangeClamp, RemovesIsolatedSpikesAndReportsChanges)
{
  auto src = testimages::Make(7, 7, 1, 8);
  testimages::Set(*src, 0, 3, 3, 255);
  auto dst = testimages::Make(7, 7, 1, 8);
  EXPECT_TRUE(RingRangeClamp(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0), 7, 7,
                             src->GetStride(), dst->GetStride(), 1));
  EXPECT_EQ(testimages::Get(*dst, 0, 3, 3), 0u);

  auto flat = testimages::Make(7, 7, 1, 16);
  testimages::FillWith(*flat, [](uint32_t, int32_t, int32_t) { return 900u; });
  auto out = testimages::Make(7, 7, 1, 16);
  EXPECT_FALSE(RingRangeClamp(flat->GetPlaneAs<const uint16_t>(0), out->GetPlaneAs<uint16_t>(0), 7,
                              7, flat->GetStride(), out->GetStride(), 1));
  EXPECT_EQ(testimages::Get(*out, 0, 3, 3), 900u); // the copy is made
  EXPECT_FALSE(RepeatRingRangeClamp(flat->GetPlaneAs<const uint16_t>(0),
                                    out->GetPlaneAs<uint16_t>(0), 7, 7, flat->GetStride(),
                                    out->GetStride(), 1002));
  // Radii outside 0 < r < width / 2 and r < height - r fail.
  EXPECT_FALSE(RingRangeClamp(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0), 7, 7,
                              src->GetStride(), dst->GetStride(), 3));
  EXPECT_FALSE(RingRangeClamp(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0), 7, 7,
                              src->GetStride(), dst->GetStride(), 0));
}

// The row-by-row clamp against the centre-by-centre reference on noisy planes with spikes and
// plateaus, at several shapes and radii: every sample and the change report agree.
TEST(RingRangeClamp, MatchesTheReferenceForm)
{
  struct Shape
  {
    int32_t width;
    int32_t height;
    uint32_t bits;
    int32_t radius;
  };
  const Shape shapes[] = {{7, 7, 8, 1},    {7, 7, 16, 2},  {33, 17, 16, 1},
                          {33, 17, 16, 2}, {40, 31, 8, 3}, {19, 64, 16, 4},
                          {64, 9, 16, 4},  {5, 3, 8, 1},   {101, 57, 16, 2}};
  std::mt19937 random(29);
  for (const Shape& s : shapes) {
    auto src = testimages::Make(s.width, s.height, 1, s.bits);
    const uint32_t top = (1u << s.bits) - 1;
    testimages::FillWith(*src, [&](uint32_t, int32_t x, int32_t y) {
      const uint32_t base = top / 3 + static_cast<uint32_t>(x * 7 + y * 5) % (top / 8);
      const uint32_t pick = random() % 16;
      return pick == 0 ? top : (pick == 1 ? 0u : base + random() % (top / 16));
    });
    auto fast = testimages::Make(s.width, s.height, 1, s.bits);
    auto reference = testimages::Make(s.width, s.height, 1, s.bits);
    bool fastChanged = false;
    bool referenceChanged = false;
    if (s.bits == 8) {
      fastChanged =
          RingRangeClamp(src->GetPlaneAs<const uint8_t>(0), fast->GetPlaneAs<uint8_t>(0), s.width,
                         s.height, src->GetStride(), fast->GetStride(), s.radius);
      referenceChanged = RingRangeClampReference(
          src->GetPlaneAs<const uint8_t>(0), reference->GetPlaneAs<uint8_t>(0), s.width, s.height,
          src->GetStride(), reference->GetStride(), s.radius);
    } else {
      fastChanged =
          RingRangeClamp(src->GetPlaneAs<const uint16_t>(0), fast->GetPlaneAs<uint16_t>(0), s.width,
                         s.height, src->GetStride(), fast->GetStride(), s.radius);
      referenceChanged = RingRangeClampReference(
          src->GetPlaneAs<const uint16_t>(0), reference->GetPlaneAs<uint16_t>(0), s.width, s.height,
          src->GetStride(), reference->GetStride(), s.radius);
    }
    const std::string shape = std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                              std::to_string(s.bits) + " radius " + std::to_string(s.radius);
    EXPECT_EQ(fastChanged, referenceChanged) << shape;
    int32_t differing = 0;
    for (int32_t y = 0; y < s.height; ++y) {
      for (int32_t x = 0; x < s.width; ++x) {
        differing += testimages::Get(*fast, 0, x, y) != testimages::Get(*reference, 0, x, y);
      }
    }
    EXPECT_EQ(differing, 0) << shape;
  }
}

TEST(RingRangeClamp, ClampsAPlateauOfTwoWithTheSecondRadius)
{
  // A 2 x 2 spike survives radius 1 (each sample has a bright neighbour) but not radius 2.
  auto src = testimages::Make(9, 9, 1, 8);
  for (int32_t y = 4; y < 6; ++y) {
    for (int32_t x = 4; x < 6; ++x) {
      testimages::Set(*src, 0, x, y, 200);
    }
  }
  auto dst = testimages::Make(9, 9, 1, 8);
  EXPECT_FALSE(RepeatRingRangeClamp(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0),
                                    9, 9, src->GetStride(), dst->GetStride(), 1001));
  EXPECT_TRUE(RepeatRingRangeClamp(src->GetPlaneAs<const uint8_t>(0), dst->GetPlaneAs<uint8_t>(0),
                                   9, 9, src->GetStride(), dst->GetStride(), 2));
  EXPECT_EQ(testimages::Get(*dst, 0, 4, 4), 0u);
  EXPECT_EQ(testimages::Get(*dst, 0, 5, 5), 0u);
}

TEST(RunningMean, AveragesTheWindowBeforeEachEntry)
{
  const int32_t src[3] = {3, 6, 9};
  int32_t dst[3] = {};
  uint32_t percent = 0;
  ASSERT_TRUE(RunningMean(src, dst, 3, &percent, 3, 0));
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 1);
  EXPECT_EQ(dst[2], 3);
  EXPECT_EQ(percent, 4u * 100u / 3u);
  // Negative sums count as 0; the 8-bit row stores its own results.
  const uint8_t row[4] = {10, 0, 20, 4};
  uint8_t out[4] = {};
  ASSERT_TRUE(RunningMean(row, out, 4, nullptr, 2, -5));
  EXPECT_EQ(out[1], 2); // (10 - 5) / 2
  EXPECT_EQ(out[2], 2); // (5 + 0) / 2
  EXPECT_EQ(out[3], 7); // (0 + 15) / 2
  EXPECT_FALSE(RunningMean(src, dst, 0, nullptr, 3, 0));
  EXPECT_FALSE(RunningMean(src, dst, 3, nullptr, 0, 0));
}

TEST(SmallHelpers, IntegerPowerAndRectSet)
{
  EXPECT_EQ(IntegerPower(2.0L, 10), 1024.0L);
  EXPECT_EQ(IntegerPower(2.0L, -2), 0.25L);
  EXPECT_EQ(IntegerPower(7.0L, 0), 1.0L);
  VXRect r;
  r.Set(3, -4, -5, 6);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, -4);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 6);
}

} // namespace
