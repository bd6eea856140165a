/*
 * Builds small count tables and images whose results can be worked out by hand, then checks
 * histogram counting, the table itself, its text dump and the queries and transforms that run on
 * it. Most tests follow one path: create a table, set a few bins, call a function that reports
 * success as a bool, then read back its outputs or the destination's counts. A table must be
 * created before it can be filled or queried. The last tests start from image buffers and compare
 * direct range searches with the counted histogram or with known sample values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::processing;

namespace {

// Copies the counts out, so whole tables can be compared and values kept while the histogram
// changes. A null pointer is recorded as a failure and gives an empty vector.
std::vector<uint32_t> Counts(const VXHistogram& h, uint32_t channel = 0)
{
  const uint32_t* counts = h.GetCountPointer(channel, 0);
  EXPECT_NE(counts, nullptr);
  return counts != nullptr ? std::vector<uint32_t>(counts, counts + h.Bins())
                           : std::vector<uint32_t>();
}

// Bins that are not listed keep their counts, so a test can build up a table over several calls.
// The function returns void because ASSERT_TRUE needs that; a failure leaves this helper, not the
// calling test.
void SetCounts(VXHistogram& h, const std::vector<std::pair<uint32_t, uint32_t>>& binCounts,
               uint32_t channel = 0)
{
  for (const auto& [bin, count] : binCounts) {
    ASSERT_TRUE(h.SetCount(bin, &count, channel));
  }
}

TEST(ComputeHistogram, SamplesBeyondTheTableAreRefusedOrLeftUncounted)
{
  auto image = testimages::Make(4, 1, 1, 12);
  testimages::Set(*image, 0, 0, 0, 100);
  testimages::Set(*image, 0, 1, 0, 5000); // above the declared 12 bits
  VXHistogram same;
  ASSERT_TRUE(same.CreateForBuffer(*image));
  ASSERT_TRUE(ComputeHistogram(testimages::Tools(), image.get(), &same));
  // Of the four samples, 5000 has no bin among the 4096, which leaves three.
  uint32_t total = 0;
  ASSERT_TRUE(same.Total(&total, 0));
  EXPECT_EQ(total, 3u) << "the kernel leaves samples beyond the bins uncounted";
  VXHistogram shifted;
  // A 12-bit image in an 8-bit table is shifted right by 12 - 8 = 4. The largest proper sample,
  // 4095, lands in bin 255, but 5000 would land in bin 312, so the whole call is refused.
  ASSERT_TRUE(shifted.Create(8, 1));
  EXPECT_FALSE(ComputeHistogram(testimages::Tools(), image.get(), &shifted))
      << "5000 >> 4 lies past 256 bins";
  VXBuffer2D noColumns; // an empty region counts nothing, whatever the kernel set
  // The table still holds three counts from the earlier call, so a total of 0 shows that counting
  // an empty region also clears old counts.
  ASSERT_TRUE(image->GetSubBuffer(noColumns, 0, 0, 0, 1));
  ASSERT_TRUE(ComputeHistogram(testimages::Tools(), &noColumns, &same));
  ASSERT_TRUE(same.Total(&total, 0));
  EXPECT_EQ(total, 0u);
  auto wide = testimages::Make(4, 1, 1, 32);
  EXPECT_FALSE(ComputeHistogram(testimages::Tools(), wide.get(), &shifted));
  VXHistogram empty;
  EXPECT_FALSE(ComputeHistogram(testimages::Tools(), image.get(), &empty));
  EXPECT_FALSE(ComputeHistogram(nullptr, image.get(), &same));
}

TEST(HistogramTable, CreateCountsAndSums)
{
  VXHistogram h;
  EXPECT_FALSE(h.Create(7, 1));
  EXPECT_FALSE(h.Create(8, 5));
  ASSERT_TRUE(h.Create(8, 2));
  EXPECT_EQ(h.InputBits(), 8u);
  // The odd start value proves that the call writes its output even when the channel is empty.
  // First and last then come out crossed, 255 and 0, which a caller can use to recognise an empty
  // channel.
  uint32_t bin = 99;
  ASSERT_TRUE(h.FirstNonZero(&bin, 1));
  EXPECT_EQ(bin, 255u) << "empty channel: the last bin";
  ASSERT_TRUE(h.LastNonZero(&bin, 1));
  EXPECT_EQ(bin, 0u);
  // 0xFFFFFFF0 + 0x20 wraps to 0x10, and the two sevens bring the total to 0x1E.
  SetCounts(h, {{3, 0xFFFFFFF0u}, {4, 0x20u}, {9, 7}, {10, 7}});
  uint32_t sum = 0;
  ASSERT_TRUE(h.Total(&sum, 0));
  EXPECT_EQ(sum, 0x1Eu) << "sums wrap as 32-bit values";
  ASSERT_TRUE(h.Sum(&sum, 9, 2, 0));
  EXPECT_EQ(sum, 14u);
  // Seven bins from 250 would end at bin 256, one past the table, so the sum is refused rather
  // than shortened.
  EXPECT_FALSE(h.Sum(&sum, 250, 7, 0));
  EXPECT_TRUE(h.RangeFits(256, 0));
  EXPECT_FALSE(h.RangeFits(257, 0));
  // The search starts at bin 5, which keeps the huge count in bin 3 out of it.
  ASSERT_TRUE(h.ArgMax(&bin, 5, 10, 0));
  EXPECT_EQ(bin, 9u) << "first of equal maxima";
  uint32_t count = 0;
  ASSERT_TRUE(h.MaxCount(&count, 0, 256, 0));
  EXPECT_EQ(count, 0xFFFFFFF0u);
  EXPECT_EQ(h.GetCountPointer(2, 0), nullptr);
  EXPECT_EQ(h.GetCountPointer(0, 256), nullptr);
  EXPECT_FALSE(h.SetCount(256, &count, 0));
  ASSERT_TRUE(h.ClearChannel(0));
  ASSERT_TRUE(h.Total(&sum, 0));
  EXPECT_EQ(sum, 0u);
  VXHistogram copy(h);
  EXPECT_EQ(copy.Bins(), 256u);
  EXPECT_EQ(copy.Channels(), 2u);
}

// The dump is read back by people and tools: its lines are fixed.
TEST(HistogramText, DumpIsByteForByte)
{
  VXHistogram h;
  ASSERT_TRUE(h.Create(8, 2));
  // The largest 32-bit count shows that counts are printed as unsigned values. Each row has one
  // column per channel, in channel order.
  SetCounts(h, {{0, 5}, {255, 4294967295u}});
  SetCounts(h, {{1, 12}}, 1);
  std::string expected = "# bitcount\n8\n# nb channels\n2\n# histogram coefficients start\n";
  expected += "5 0 # index 0\n";
  expected += "0 12 # index 1\n";
  for (int i = 2; i < 255; ++i) {
    expected += "0 0 # index " + std::to_string(i) + "\n";
  }
  expected += "4294967295 0 # index 255\n# histogram coefficients end\n";
  std::string text;
  ASSERT_TRUE(h.ToText(text));
  EXPECT_EQ(text, expected);

  const testimages::TempDir dir;
  const auto path = dir.Path() / "histo.txt";
  ASSERT_TRUE(h.SaveText(path.string()));
  // Binary mode stops the stream from translating line ends, so the comparison really is byte for
  // byte.
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, expected);
  // SaveText() does not create missing directories; it reports failure.
  EXPECT_FALSE(h.SaveText((dir.Path() / "missing" / "histo.txt").string()));

  VXHistogram single;
  ASSERT_TRUE(single.Create(8, 1));
  SetCounts(single, {{7, 3}});
  ASSERT_TRUE(single.ToText(text));
  // The newline before the 3 pins it to the start of a row, so a one-channel dump has no second
  // column.
  EXPECT_NE(text.find("\n3 # index 7\n"), std::string::npos);
  VXHistogram empty;
  // The string still holds the previous dump here, so a failed ToText() must empty it.
  EXPECT_FALSE(empty.ToText(text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(empty.SaveText(path.string()));
}

// GoogleTest builds a new fixture object for each test, so counts set in one test never reach
// another. Each starts with one channel of 256 empty bins.
class HistogramQueries : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(h_.Create(8, 1)); }
  BufferTools* tools_ = testimages::Tools();
  VXHistogram h_;
};

// 100 samples: 10 at bin 10, 80 at bin 20, 10 at bin 30.
TEST_F(HistogramQueries, PercentileRange)
{
  SetCounts(h_, {{10, 10}, {20, 80}, {30, 10}});
  uint32_t low = 0;
  uint32_t high = 0;
  ASSERT_TRUE(HistogramPercentileRange(tools_, &h_, 0.0f, 0.0f, &low, &high, 0));
  EXPECT_EQ(low, 10u);
  EXPECT_EQ(high, 30u);
  // A fraction of 0.1 lets 10 of the 100 samples be cut at each end. Bins 10 and 30 hold exactly
  // 10 each, so both drop out and only bin 20 is left.
  ASSERT_TRUE(HistogramPercentileRange(tools_, &h_, 0.1f, 0.1f, &low, &high, 0));
  EXPECT_EQ(low, 20u) << "10 samples may stay below";
  EXPECT_EQ(high, 20u);
  // Nine samples may be cut, but bin 10 holds ten, so the low end cannot move past it.
  ASSERT_TRUE(HistogramPercentileRange(tools_, &h_, 0.09f, 0.0f, &low, &high, 0));
  EXPECT_EQ(low, 10u);
  EXPECT_EQ(high, 30u);
  ASSERT_TRUE(HistogramPercentileRange(tools_, &h_, 0.1f, -1.0f, &low, &high, 0));
  EXPECT_EQ(low, 20u) << "a negative high fraction takes the low one";
  EXPECT_EQ(high, 20u);
  EXPECT_FALSE(HistogramPercentileRange(nullptr, &h_, 0.1f, 0.1f, &low, &high, 0));
  EXPECT_FALSE(HistogramPercentileRange(tools_, &h_, 0.1f, 0.1f, &low, &high, 1));
}

TEST_F(HistogramQueries, ThresholdCumulativeWindowAndNonZeroRanges)
{
  SetCounts(h_, {{10, 3}, {11, 8}, {40, 9}, {41, 2}});
  uint32_t low = 0;
  uint32_t high = 0;
  // Each end moves inward to the first bin that meets the threshold: 3 at bin 10 and 2 at bin 41
  // are too small, 8 and 9 are enough.
  ASSERT_TRUE(HistogramThresholdRange(tools_, &h_, 5, 5, &low, &high, 0));
  EXPECT_EQ(low, 11u);
  EXPECT_EQ(high, 40u);
  // No bin reaches 100, so the range comes back crossed while the call still succeeds. Callers
  // have to compare low with high.
  ASSERT_TRUE(HistogramThresholdRange(tools_, &h_, 100, 100, &low, &high, 0));
  EXPECT_EQ(low, 255u);
  EXPECT_EQ(high, 0u);
  ASSERT_TRUE(HistogramOccupiedRange(tools_, &h_, &low, &high, 0));
  EXPECT_EQ(low, 10u);
  EXPECT_EQ(high, 41u);

  low = 1234;
  high = 5678;
  ASSERT_TRUE(HistogramCumulativeRange(tools_, &h_, 10, 2, &low, &high, 0));
  EXPECT_EQ(low, 11u);  // 3 + 8 > 10
  EXPECT_EQ(high, 40u); // 2 + 9 > 2
  low = 1234;
  high = 5678;
  // All counts together make 22, and a sum must be greater than the limit, not equal to it. The
  // outputs therefore keep their marker values, and a caller should set them beforehand.
  ASSERT_TRUE(HistogramCumulativeRange(tools_, &h_, 22, 22, &low, &high, 0));
  EXPECT_EQ(low, 1234u) << "a sum never exceeded leaves its output alone";
  EXPECT_EQ(high, 5678u);

  uint32_t position = 0;
  // A width of 4 spans five bins. Bins 6..10 hold only 3, while 7..11 hold 3 + 8 = 11, and the
  // result is the middle of that window. The 99 is the answer when no window holds enough.
  ASSERT_TRUE(HistogramFindWindow(tools_, &h_, 4, 11, 99, &position, 0));
  EXPECT_EQ(position, 9u); // bins 7..11 first hold 11: trunc(7 + 2)
  ASSERT_TRUE(HistogramFindWindow(tools_, &h_, 4, 1000, 99, &position, 0));
  EXPECT_EQ(position, 99u);
  EXPECT_FALSE(HistogramFindWindow(tools_, &h_, 255, 1, 99, &position, 0));

  uint32_t number = 0;
  // The upper end may lie past the table; bins 11, 40 and 41 are counted. A reversed range, as in
  // the next call, succeeds with zero.
  ASSERT_TRUE(HistogramCountNonZero(tools_, &h_, 11, 1000, &number, 0));
  EXPECT_EQ(number, 3u);
  ASSERT_TRUE(HistogramCountNonZero(tools_, &h_, 50, 20, &number, 0));
  EXPECT_EQ(number, 0u);
}

TEST_F(HistogramQueries, CumulativeAndNormalisedDistribution)
{
  SetCounts(h_, {{0, 1}, {1, 2}, {255, 1}});
  VXHistogram cumulative;
  ASSERT_TRUE(cumulative.Create(8, 1));
  // The running sum goes 1, 3, stays at 3 through the empty bins and reaches the total of 4 in the
  // last bin. Source and destination must be different tables with equal bin counts.
  ASSERT_TRUE(HistogramCumulate(tools_, &h_, &cumulative, 0));
  EXPECT_EQ(Counts(cumulative)[1], 3u);
  EXPECT_EQ(Counts(cumulative)[254], 3u);
  EXPECT_EQ(Counts(cumulative)[255], 4u);
  EXPECT_FALSE(HistogramCumulate(tools_, &h_, &h_, 0));
  // Each running sum is scaled by 1000000 / 4, so the last bin holds the full scale.
  ASSERT_TRUE(HistogramNormalizedCumulative(tools_, &h_, &cumulative, 1000000, 0));
  EXPECT_EQ(Counts(cumulative)[0], 250000u);
  EXPECT_EQ(Counts(cumulative)[1], 750000u);
  EXPECT_EQ(Counts(cumulative)[255], 1000000u);

  // An empty histogram has no distribution: refused, the destination untouched.
  VXHistogram empty;
  ASSERT_TRUE(empty.Create(8, 1));
  EXPECT_FALSE(HistogramNormalizedCumulative(tools_, &empty, &cumulative, 1000000, 0));
  EXPECT_EQ(Counts(cumulative)[255], 1000000u);
  VXHistogram deeper;
  ASSERT_TRUE(deeper.Create(10, 1));
  EXPECT_FALSE(HistogramCumulate(tools_, &h_, &deeper, 0));
}

TEST_F(HistogramQueries, ConvolveDropsTermsOutsideTheTable)
{
  SetCounts(h_, {{0, 100}, {5, 40}, {255, 8}});
  VXHistogram out;
  ASSERT_TRUE(out.Create(8, 1));
  const float one[] = {1.0f};
  ASSERT_TRUE(HistogramConvolve(tools_, &h_, &out, one, 1, 1, 0));
  EXPECT_EQ(Counts(out), Counts(h_));
  // An even number of taps has no centre tap to line up with the bin, so it is refused.
  const float four[] = {0.25f, 0.25f, 0.25f, 0.25f};
  EXPECT_FALSE(HistogramConvolve(tools_, &h_, &out, four, 4, 1, 0));
  const float taps[] = {0.25f, 0.5f, 0.25f};
  // The last factor scales the result: bin 1 gets 0.25 x 100 x 2 = 50 and bin 4 gets 0.25 x 40 x 2
  // = 20. At bin 255 the term to the right is dropped in the same way as at bin 0.
  ASSERT_TRUE(HistogramConvolve(tools_, &h_, &out, taps, 3, 2, 0));
  const auto c = Counts(out);
  EXPECT_EQ(c[0], 100u); // (0.5 x 100) x 2, the term left of bin 0 dropped
  EXPECT_EQ(c[1], 50u);
  EXPECT_EQ(c[4], 20u);
  EXPECT_EQ(c[5], 40u);
  EXPECT_EQ(c[255], 8u);
  EXPECT_EQ(c[254], 4u);
  const float negative[] = {-1.0f};
  ASSERT_TRUE(HistogramConvolve(tools_, &h_, &out, negative, 1, 1, 0));
  EXPECT_EQ(Counts(out)[0], 0u) << "a negative result is no count";
}

TEST_F(HistogramQueries, GapsBoxSmoothingZeroBelowAndRebinning)
{
  SetCounts(h_, {{0, 5}, {3, 9}, {254, 6}});
  uint32_t filled = 0;
  // An empty bin takes the truncated mean of its neighbours, working upward: bin 1 is (5 + 0) / 2
  // = 2. Bins such as 7, where the mean comes out as 0, still count as filled, which is how 4..253
  // add 250.
  ASSERT_TRUE(HistogramFillGaps(tools_, &h_, &filled, 0));
  auto c = Counts(h_);
  EXPECT_EQ(c[1], 2u);
  EXPECT_EQ(c[2], 5u); // (2 + 9) / 2, left neighbour already filled
  EXPECT_EQ(c[255], 0u) << "the last bin is never filled";
  EXPECT_EQ(filled, 2u + 250u); // bins 1, 2 and 4..253

  VXHistogram box;
  ASSERT_TRUE(box.Create(8, 1));
  VXHistogram flat;
  ASSERT_TRUE(flat.Create(8, 1));
  // On a ramp the mean of a centred window equals its middle count, so a window shifted by one bin
  // would show at once.
  for (uint32_t i = 0; i < 256; ++i) {
    SetCounts(flat, {{i, i}});
  }
  const int32_t radius = 2;
  // Bin 2 is (0 + 1 + 2 + 3 + 4) / 5 = 2. The two bins at each end have no complete window of five
  // and are set to 0.
  ASSERT_TRUE(HistogramBoxSmooth(tools_, &flat, &radius, &box, 0));
  c = Counts(box);
  EXPECT_EQ(c[0], 0u);
  EXPECT_EQ(c[1], 0u);
  EXPECT_EQ(c[2], 2u);
  EXPECT_EQ(c[100], 100u);
  EXPECT_EQ(c[253], 253u);
  EXPECT_EQ(c[254], 0u);
  EXPECT_EQ(c[255], 0u);
  EXPECT_FALSE(HistogramBoxSmooth(tools_, &flat, &radius, &flat, 0));

  // The threshold applies to counts, not bin numbers; on this ramp the two coincide. A count equal
  // to the threshold stays.
  ASSERT_TRUE(HistogramZeroBelow(tools_, 100, &flat, 0));
  c = Counts(flat);
  EXPECT_EQ(c[99], 0u);
  EXPECT_EQ(c[100], 100u);
  ASSERT_TRUE(HistogramZeroBelow(tools_, 1000, &flat, 0));
  EXPECT_EQ(Counts(flat)[100], 100u) << "a threshold above every count changes nothing";

  VXHistogram deep;
  ASSERT_TRUE(deep.Create(16, 2));
  // Rebinning scales by 255 / 65535 = 1 / 257 and rounds: 128 / 257 = 0.498 goes to bin 0 and 129
  // / 257 = 0.502 to bin 1. A plain shift by eight bits would put both in bin 0.
  SetCounts(deep, {{128, 1}, {129, 2}, {65535, 3}}, 1);
  VXHistogram rebinned;
  // The destination was never created; the call gives it 256 bins and the source's channel count.
  ASSERT_TRUE(HistogramRebin8(tools_, &deep, &rebinned, 1));
  EXPECT_EQ(rebinned.Bins(), 256u);
  EXPECT_EQ(rebinned.Channels(), 2u);
  c = Counts(rebinned, 1);
  EXPECT_EQ(c[0], 1u);
  EXPECT_EQ(c[1], 2u);
  EXPECT_EQ(c[255], 3u);
}

TEST_F(HistogramQueries, PeakProminence)
{
  SetCounts(h_, {{1, 1}, {2, 5}, {3, 1}});
  VXHistogram peaks;
  ASSERT_TRUE(HistogramPeakProminence(tools_, &h_, &peaks, 0));
  auto c = Counts(peaks);
  EXPECT_EQ(c[2], 5u) << "the highest peak keeps its height";
  uint32_t total = 0;
  // The total equals the peak alone, so bins that are no peak must be 0.
  ASSERT_TRUE(peaks.Total(&total, 0));
  EXPECT_EQ(total, 5u);

  // Two peaks: 50 at bin 20 and 30 at bin 60, with a valley of 10 between them and 4 beyond.
  ASSERT_TRUE(h_.Clear());
  SetCounts(h_, {{19, 20}, {20, 50}, {21, 20}, {40, 10}, {59, 12}, {60, 30}, {61, 4}});
  // Filling the stretch between the peaks with 15 leaves bin 40 as its lowest point. With empty
  // bins there, the valley would be 0 and the lower peak would keep its full 30.
  for (uint32_t i = 22; i < 59; ++i) {
    if (i != 40) {
      SetCounts(h_, {{i, 15}});
    }
  }
  ASSERT_TRUE(HistogramPeakProminence(tools_, &h_, &peaks, 0));
  c = Counts(peaks);
  EXPECT_EQ(c[20], 50u);
  EXPECT_EQ(c[60], 30u - 10u) << "the lower peak stands 20 above the valley toward the higher one";
  EXPECT_EQ(c[21], 0u);
}

TEST_F(HistogramQueries, PeakWidthOfAGaussian)
{
  for (uint32_t i = 0; i < 256; ++i) {
    // This gives a bell curve of height 1000, centred on bin 128 with a standard deviation of 10
    // bins.
    const double z = (static_cast<double>(i) - 128.0) / 10.0;
    SetCounts(h_, {{i, static_cast<uint32_t>(std::lround(1000.0 * std::exp(-0.5 * z * z)))}});
  }
  // The start lies 28 bins below the top, where the count is only about 20, and the peak must
  // still be found at 128.
  const uint32_t start = 100;
  uint32_t centre = 0;
  uint32_t width = 0;
  uint32_t amplitude = 0;
  ASSERT_TRUE(HistogramPeakWidth(tools_, &h_, &start, &centre, &width, &amplitude, 0));
  EXPECT_EQ(centre, 128u);
  EXPECT_NEAR(width, 10.0, 1.0) << "68.2% of the area lies within one standard deviation";
  // The amplitude estimate divides the counts within the width by the Gaussian weights of
  // z = 1 .. U on both sides (the centre's weight is not in the divisor).
  const auto c = Counts(h_);
  double counts = c[centre];
  double weights = 0.0;
  for (uint32_t z = 1; z <= width; ++z) {
    counts += static_cast<double>(c[centre + z]) + c[centre - z];
    weights += 2.0 * std::exp(-static_cast<double>(z * z) / (2.0 * width * width));
  }
  EXPECT_EQ(amplitude, static_cast<uint32_t>(counts / weights));

  // A peak at the table's end has no half-height edge on one side.
  ASSERT_TRUE(h_.Clear());
  // Counts fall from 1000 at bin 0 to 50 at bin 19, passing half height at bin 10 on the right;
  // there is nothing to the left of bin 0.
  for (uint32_t i = 0; i < 20; ++i) {
    SetCounts(h_, {{i, 1000 - 50 * i}});
  }
  const uint32_t zero = 0;
  EXPECT_FALSE(HistogramPeakWidth(tools_, &h_, &zero, &centre, &width, &amplitude, 0));
  ASSERT_TRUE(h_.Clear());
  EXPECT_FALSE(HistogramPeakWidth(tools_, &h_, &start, &centre, &width, &amplitude, 0))
      << "an empty histogram has no peak";
  const uint32_t outside = 256;
  EXPECT_FALSE(HistogramPeakWidth(tools_, &h_, &outside, &centre, &width, &amplitude, 0));
}

TEST_F(HistogramQueries, MedianSmoothKeepsTheEnds)
{
  SetCounts(h_, {{0, 9}, {1, 1}, {2, 9}, {3, 1}, {4, 9}, {255, 7}});
  // The medians must come from the counts before smoothing. Bin 1 becomes median(9, 1, 9) = 9, and
  // if bin 2 then saw that new 9 it would give 9 instead of median(1, 9, 1) = 1.
  ASSERT_TRUE(h_.MedianSmooth(3, 0));
  const auto c = Counts(h_);
  EXPECT_EQ(c[0], 9u);
  EXPECT_EQ(c[1], 9u);
  EXPECT_EQ(c[2], 1u);
  EXPECT_EQ(c[5], 0u);
  EXPECT_EQ(c[255], 7u);
  // An even window has no middle element.
  EXPECT_FALSE(h_.MedianSmooth(4, 0));
}

TEST(HistogramStatistics, WeightedMeanAndDeviation)
{
  const uint32_t counts[] = {1, 1, 1, 1};
  // The last argument is the index of the final element, not the number of elements, so 3 covers
  // all four counts: (0 + 1 + 2 + 3) / 4 = 1.5.
  EXPECT_DOUBLE_EQ(HistogramWeightedMean(0, counts, 3), 1.5);
  EXPECT_DOUBLE_EQ(HistogramSquaredDeviation(0, counts, 3), 2.5 * 2.5 + 1.5 * 1.5 + 0.25 + 0.25);
  // With no counts the weights add up to 0, and the result must be 0 rather than a division by
  // zero.
  const uint32_t zeros[] = {0, 0, 0};
  EXPECT_DOUBLE_EQ(HistogramWeightedMean(0, zeros, 2), 0.0);
  EXPECT_DOUBLE_EQ(HistogramSquaredDeviation(0, zeros, 2), 0.0);
}

// The occupied range of a plane whose samples fill their container is found without counting:
// it must be the first and last occupied bins of the counted histogram, at odd sizes, and planes
// of a shallower depth (samples above it have no bin) or of several channels are still counted.
TEST(BufferStatistics, OccupiedRangeAgreesWithTheCountedHistogram)
{
  struct Case
  {
    const char* name;
    int32_t width;
    int32_t height;
    uint32_t channels;
    uint32_t bits;
    uint32_t spread; // samples below this, above the floor
  };
  const Case cases[] = {
      {"8 bits", 37, 11, 1, 8, 200},
      {"16 bits", 41, 9, 1, 16, 60000},
      {"16 bits, one column", 1, 13, 1, 16, 65536},
      {"16 bits, narrow range", 23, 5, 1, 16, 3},
      {"12 bits with samples above the depth", 19, 7, 1, 12, 65536},
      {"three planes", 17, 3, 3, 8, 256},
  };
  BufferTools* tools = testimages::Tools();
  // A constant seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = testimages::Make(c.width, c.height, c.channels, c.bits);
    // The narrow case gets samples 30000..30002, far from both ends of the table, so neither 0 nor
    // the top bin can pass for a right answer.
    const uint32_t floor = c.spread < 100 ? 30000 : 0;
    testimages::FillWith(*image, [&](uint32_t, int32_t, int32_t) {
      return floor + static_cast<uint32_t>(random() % c.spread);
    });
    VXHistogram histogram;
    ASSERT_TRUE(histogram.CreateForBuffer(*image));
    ASSERT_TRUE(ComputeHistogram(tools, image.get(), &histogram));
    for (uint32_t channel = 0; channel < c.channels; ++channel) {
      uint32_t expectedFirst = 0;
      uint32_t expectedLast = 0;
      // The range from the counted table is the reference, worked out separately for each channel.
      ASSERT_TRUE(
          HistogramOccupiedRange(tools, &histogram, &expectedFirst, &expectedLast, channel));
      uint32_t first = 0;
      uint32_t last = 0;
      ASSERT_TRUE(BufferOccupiedRange(channel, image.get(), tools, &first, &last));
      EXPECT_EQ(first, expectedFirst);
      EXPECT_EQ(last, expectedLast);
    }
  }
}

TEST(BufferStatistics, OccupiedRangePercentileCutTailRatioAndDistances)
{
  BufferTools* tools = testimages::Tools();
  auto image = testimages::Make(10, 10, 1, 8);
  // 100 samples: value x x 10 + y, so each of 0..99 occurs once.
  testimages::FillWith(*image, [](uint32_t, int32_t x, int32_t y) { return x * 10 + y; });
  uint32_t first = 0;
  uint32_t last = 0;
  ASSERT_TRUE(BufferOccupiedRange(0, image.get(), tools, &first, &last));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 99u);
  EXPECT_FALSE(BufferOccupiedRange(1, image.get(), tools, &first, &last));

  const uint32_t channel = 0;
  const float lowFraction = 0.05f;
  const float highFraction = 0.1f;
  uint32_t low = 0;
  uint32_t high = 0;
  // Five of the 100 samples are cut below, 0..4, and ten above, 90..99, which leaves 5 and 89.
  ASSERT_TRUE(
      BufferPercentileCut(image.get(), tools, &low, &high, &channel, &lowFraction, &highFraction));
  EXPECT_EQ(low, 5u);
  EXPECT_EQ(high, 89u);

  const uint32_t sumLimit = 50;
  const uint32_t countLimit = 0;
  const float ratio = 0.24f;
  // top 99, j 50: split ((50 + 99) / 2 + 99) / 2 = 86; 13 of 100 samples lie above.
  EXPECT_FALSE(BufferTailRatioAbove(image.get(), tools, &sumLimit, &countLimit, &ratio, &channel));
  // The divisions truncate: (50 + 99) / 2 = 74, then (74 + 99) / 2 = 86. Samples 87..99 are 13 of
  // 100, which misses 0.24 but meets 0.13, so an equal ratio passes.
  const float lowRatio = 0.13f;
  EXPECT_TRUE(
      BufferTailRatioAbove(image.get(), tools, &sumLimit, &countLimit, &lowRatio, &channel));

  const int32_t w = 4;
  const int32_t h = 2;
  std::vector<double> distances(8);
  // The centre is at column 4 / 2 = 2 and row 2 / 2 = 1, and distances are stored row by row.
  // Element 0 is two columns and one row away, and element 1 x 4 + 2 is the centre itself.
  ASSERT_TRUE(DistanceFromCentre(distances.data(), &w, &h));
  EXPECT_DOUBLE_EQ(distances[0], std::sqrt(1.0 + 4.0));
  EXPECT_DOUBLE_EQ(distances[1 * 4 + 2], 0.0);
  const int32_t zero = 0;
  EXPECT_FALSE(DistanceFromCentre(distances.data(), &zero, &h));
}

} // namespace
