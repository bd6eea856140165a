/*
 * Counts the samples of image buffers into histograms and answers questions about the counts:
 * occupied and percentile ranges, windows, smoothing, peaks and tails. ComputeHistogram fills a
 * histogram, and the Histogram queries then reach one channel through CountsOf, whose null result
 * stands for a missing argument or plane alike. The Buffer functions build a temporary histogram
 * and pass it to the matching query. The peak width search is a chain of local steps, from
 * smoothing to the one-sigma width, in which later steps rely on bounds that earlier ones have
 * established.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXPixelType.h"
#include "foundations/processing/framework/TableImageTools.h"
#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

// The counts of one channel (const or not, as the histogram), or null when an argument is
// missing or the channel has no plane.
template <class Histogram>
auto CountsOf(BufferTools* tools, Histogram* histogram, uint32_t channel)
    -> decltype(histogram->GetCountPointer(channel, 0))
{
  // tools takes no part in the lookup, yet a null one fails the query, so callers need a kernel
  // instance even for queries that only read counts.
  if (tools == nullptr || histogram == nullptr) {
    return nullptr;
  }
  return histogram->GetCountPointer(channel, 0);
}

template <class T>
bool CountShifted(const VXBuffer2D& buffer, uint32_t plane, int32_t shift, uint32_t* counts,
                  uint32_t bins)
{
  const auto* base = buffer.GetPlanePtr(plane);
  for (int32_t y = 0; y < buffer.GetHeight(); ++y) {
    const auto* row =
        reinterpret_cast<const T*>(base + static_cast<ptrdiff_t>(y) * buffer.GetStride());
    for (int32_t x = 0; x < buffer.GetWidth(); ++x) {
      const int32_t bin = ShiftSample(static_cast<int32_t>(row[x]), shift);
      // The range is tested before the increment, so nothing is written outside the table. A
      // sample without a bin ends the whole count with false, and the counts made up to then stay
      // in the channel.
      if (bin < 0 || static_cast<uint32_t>(bin) >= bins) {
        return false;
      }
      ++counts[bin];
    }
  }
  return true;
}

bool CountPlane(BufferTools* tools, const VXBuffer2D& buffer, uint32_t plane, int32_t shift,
                VXHistogram& histogram, uint32_t channel)
{
  uint32_t* counts = histogram.GetCountPointer(channel, 0);
  if (counts == nullptr || buffer.GetPlanePtr(plane) == nullptr) {
    return false;
  }
  const uint32_t bins = histogram.Bins();
  const uint32_t container = buffer.GetContainerBits();
  if (container != 8 && container != 16) {
    return false;
  }
  // An empty region counts nothing, whichever kernel set would have refused its size.
  if (buffer.GetWidth() <= 0 || buffer.GetHeight() <= 0) {
    return histogram.ClearChannel(channel);
  }
  // Without a shift each sample value is its own bin number, which is what the counting kernels
  // work with. They take signed counters; reading uint32_t storage through an int32_t pointer is
  // allowed by the aliasing rules.
  if (shift == 0) {
    auto* hist = reinterpret_cast<int32_t*>(counts);
    const int32_t w = buffer.GetWidth();
    const int32_t h = buffer.GetHeight();
    const int32_t stride = buffer.GetStride();
    if (container == 8) {
      return tools->Histogram8u(buffer.GetPlaneAs<const uint8_t>(plane), w, h, stride, hist,
                                static_cast<int32_t>(bins));
    }
    return tools->Histogram16u(buffer.GetPlaneAs<const uint16_t>(plane), w, h, stride, hist,
                               static_cast<int32_t>(bins));
  }
  // CountShifted only increments, so counts from an earlier use of the histogram would be added to
  // if they were not cleared here.
  histogram.ClearChannel(channel);
  if (container == 8) {
    return CountShifted<uint8_t>(buffer, plane, shift, counts, bins);
  }
  return CountShifted<uint16_t>(buffer, plane, shift, counts, bins);
}

} // namespace

namespace velor::processing {

bool ComputeHistogram(BufferTools* tools, const VXBuffer2D* buffer, VXHistogram* histogram)
{
  if (tools == nullptr || buffer == nullptr || histogram == nullptr || !histogram->IsValid() ||
      !buffer->IsValid()) {
    return false;
  }
  // The difference is taken in signed values because the histogram may have more input bits than
  // the buffer: 12-bit samples in an 8-bit histogram give 4, 8-bit samples in a 10-bit histogram
  // give -2.
  const int32_t shift =
      static_cast<int32_t>(buffer->GetBits()) - static_cast<int32_t>(histogram->InputBits());
  const uint32_t bufferChannels = buffer->GetChannels();
  for (uint32_t i = 0; i < histogram->Channels(); ++i) {
    const bool hasPlane = i < bufferChannels && buffer->GetPlanePtr(i) != nullptr;
    // Channel 0 is counted even if its plane is absent, so that CountPlane reports the failure. A
    // later channel without a plane takes a copy of channel 0, which is complete by then as i
    // rises from 0. A one-channel buffer thus gives a three-channel histogram three equal
    // channels.
    if (hasPlane || i == 0) {
      if (!CountPlane(tools, *buffer, i % bufferChannels, shift, *histogram, i)) {
        return false;
      }
    } else if (!CopyTableChannel(histogram, 0, histogram, i)) {
      return false;
    }
  }
  return true;
}

bool HistogramFirstNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t* bin,
                           uint32_t channel)
{
  // CountsOf has to stand first: it covers the null histogram, and the && keeps the member call
  // from running on it.
  return CountsOf(tools, histogram, channel) != nullptr && histogram->FirstNonZero(bin, channel);
}

bool HistogramLastNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t* bin,
                          uint32_t channel)
{
  return CountsOf(tools, histogram, channel) != nullptr && histogram->LastNonZero(bin, channel);
}

bool HistogramOccupiedRange(BufferTools* tools, const VXHistogram* histogram, uint32_t* first,
                            uint32_t* last, uint32_t channel)
{
  // Both bins are found in locals first, so that the caller's two values change together or not at
  // all.
  uint32_t low = 0;
  uint32_t high = 0;
  if (first == nullptr || last == nullptr ||
      !HistogramFirstNonZero(tools, histogram, &low, channel) ||
      !HistogramLastNonZero(tools, histogram, &high, channel)) {
    return false;
  }
  *first = low;
  *last = high;
  return true;
}

bool HistogramPercentileRange(BufferTools* tools, const VXHistogram* histogram, float lowFraction,
                              float highFraction, uint32_t* lowBin, uint32_t* highBin,
                              uint32_t channel)
{
  const uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr || lowBin == nullptr || highBin == nullptr) {
    return false;
  }
  const uint32_t bins = histogram->Bins();
  uint32_t total = 0;
  for (uint32_t i = 0; i < bins; ++i) {
    total += counts[i];
  }
  // A negative high fraction asks for the same share at both ends.
  if (highFraction < 0.0f) {
    highFraction = lowFraction;
  }
  // The limit is a number of counts, rounded to the nearest: a fraction of 0.01 of 1000 counts
  // gives 10. A fraction of 0 or less gives 0, which trims only empty bins.
  const uint32_t highLimit =
      highFraction > 0.0f ? TruncToUInt32(static_cast<double>(highFraction) * total + 0.5) : 0;
  const uint32_t lowLimit =
      lowFraction > 0.0f ? TruncToUInt32(static_cast<double>(lowFraction) * total + 0.5) : 0;

  // The walk goes down until the counts passed, the current bin included, exceed the limit. For
  // the counts 5, 0, 3, 2 and a limit of 2, bin 3 brings the sum to 2, which is not enough, and
  // bin 2 brings it to 5, so the high bin is 2.
  uint32_t i = bins - 1;
  uint32_t acc = counts[i];
  while (i > 0 && acc <= highLimit) {
    --i;
    acc += counts[i];
  }
  // The lower walk runs second and is bounded by i, so the low bin never passes the high bin, even
  // when the two shares together exceed the whole.
  uint32_t j = 0;
  acc = counts[0];
  while (j < i && acc <= lowLimit) {
    ++j;
    acc += counts[j];
  }
  *lowBin = j;
  *highBin = i;
  return true;
}

bool HistogramThresholdRange(BufferTools* tools, const VXHistogram* histogram,
                             uint32_t lowThreshold, uint32_t highThreshold, uint32_t* lowBin,
                             uint32_t* highBin, uint32_t channel)
{
  const uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr || lowBin == nullptr || highBin == nullptr) {
    return false;
  }
  const uint32_t last = histogram->Bins() - 1;
  uint32_t low = 0;
  // If no count lies above its threshold, the walks end at opposite ends of the table, low at the
  // last bin and high at 0, and the call still returns true. A low bin above the high bin is thus
  // a possible answer.
  while (low < last && counts[low] <= lowThreshold) {
    ++low;
  }
  uint32_t high = last;
  while (high > 0 && counts[high] <= highThreshold) {
    --high;
  }
  *lowBin = low;
  *highBin = high;
  return true;
}

bool HistogramCumulativeRange(BufferTools* tools, const VXHistogram* histogram, uint32_t lowSum,
                              uint32_t highSum, uint32_t* lowBin, uint32_t* highBin,
                              uint32_t channel)
{
  const uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr || lowBin == nullptr || highBin == nullptr) {
    return false;
  }
  const uint32_t bins = histogram->Bins();
  uint32_t acc = 0;
  for (uint32_t i = 0; i < bins; ++i) {
    acc += counts[i];
    // The output is written only when the running sum exceeds the limit. Otherwise the caller's
    // value stays while the call returns true, so a caller that needs a defined answer sets one
    // beforehand.
    if (acc > lowSum) {
      *lowBin = i;
      break;
    }
  }
  acc = 0;
  // Ending at bin 1 keeps the unsigned counter from wrapping below zero; *highBin is therefore
  // never set to 0 here.
  for (uint32_t i = bins - 1; i >= 1; --i) {
    acc += counts[i];
    if (acc > highSum) {
      *highBin = i;
      break;
    }
  }
  return true;
}

bool HistogramFindWindow(BufferTools* tools, const VXHistogram* histogram, uint32_t length,
                         uint32_t minimumSum, uint32_t defaultPosition, uint32_t* position,
                         uint32_t channel)
{
  const uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr || position == nullptr) {
    return false;
  }
  const uint32_t bins = histogram->Bins();
  // This keeps bins - length - 1 at 1 or more; a longer window would make the unsigned number of
  // starts wrap.
  if (length >= bins - 1) {
    return false;
  }
  const uint32_t starts = bins - length - 1;
  for (uint32_t s = 0; s < starts; ++s) {
    uint32_t sum = 0;
    // Both ends are included, so a window of the given length covers length + 1 bins.
    for (uint32_t k = s; k <= s + length; ++k) {
      sum += counts[k];
    }
    // The first window from the low end that holds enough counts wins, not the fullest one. Its
    // middle is reported with the fraction dropped: a start of 10 and a length of 5 give 12.
    if (sum >= minimumSum) {
      *position = TruncToUInt32(s + length * 0.5);
      return true;
    }
  }
  *position = defaultPosition;
  return true;
}

bool HistogramCountNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t from,
                           uint32_t to, uint32_t* number, uint32_t channel)
{
  const uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr || number == nullptr) {
    return false;
  }
  // The upper end is cut to the table. A from beyond it leaves the loop empty, which gives the
  // number 0 and success.
  const uint32_t end = std::min(to, histogram->Bins() - 1);
  uint32_t n = 0;
  for (uint32_t i = from; i <= end; ++i) {
    if (counts[i] != 0) {
      ++n;
    }
  }
  *number = n;
  return true;
}

bool HistogramCumulate(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                       uint32_t channel)
{
  const uint32_t* from = CountsOf(tools, source, channel);
  uint32_t* to = CountsOf(tools, destination, channel);
  if (from == nullptr || to == nullptr || source == destination ||
      source->Bins() != destination->Bins()) {
    return false;
  }
  const uint32_t bins = source->Bins();
  // Each sum builds on the one before, so the counts 2, 0, 3 become 2, 2, 5 and the last bin holds
  // the channel's total.
  to[0] = from[0];
  for (uint32_t i = 1; i < bins; ++i) {
    to[i] = to[i - 1] + from[i];
  }
  return true;
}

bool HistogramNormalizedCumulative(BufferTools* tools, const VXHistogram* source,
                                   VXHistogram* destination, uint32_t scale, uint32_t channel)
{
  const uint32_t* from = CountsOf(tools, source, channel);
  uint32_t* to = CountsOf(tools, destination, channel);
  if (from == nullptr || to == nullptr || source->Bins() != destination->Bins()) {
    return false;
  }
  // The sums go into a copy of their own, because HistogramCumulate refuses to work in place. As
  // only this copy is read once the writing starts, source and destination may be the same
  // histogram here.
  VXHistogram cumulative(*source);
  uint32_t total = 0;
  if (!HistogramCumulate(tools, source, &cumulative, channel) || !source->Total(&total, channel)) {
    return false;
  }
  // An empty histogram has no distribution.
  if (total == 0) {
    return false;
  }
  const uint32_t* sums = cumulative.GetCountPointer(channel, 0);
  const float divisor = static_cast<float>(total);
  const float factor = static_cast<float>(scale);
  for (uint32_t i = 0; i < source->Bins(); ++i) {
    // Dividing first makes the last bin exactly 1 before it is scaled. For the counts 1 and 3 and
    // a scale of 255, the sums 1 and 4 give 63.75, stored as 63, and 255.
    const float value = static_cast<float>(sums[i]) / divisor * factor;
    to[i] = TruncToUInt32(value);
  }
  return true;
}

bool HistogramConvolve(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                       const float* taps, uint32_t tapCount, uint32_t scale, uint32_t channel)
{
  const uint32_t* from = CountsOf(tools, source, channel);
  uint32_t* to = CountsOf(tools, destination, channel);
  // An odd number of taps has a middle one that lies on the bin itself, and 0 taps fail the same
  // test. The source must be another histogram, since its bins are read again for later neighbours
  // after earlier results have been stored.
  if (from == nullptr || to == nullptr || taps == nullptr || tapCount % 2 == 0 ||
      source == destination || source->Bins() != destination->Bins()) {
    return false;
  }
  const int64_t n = source->Bins();
  const int64_t half = (static_cast<int64_t>(tapCount) - 1) / 2;
  const float factor = static_cast<float>(scale);
  for (int64_t i = 0; i < n; ++i) {
    float acc = 0.0f;
    for (int64_t j = 0; j < static_cast<int64_t>(tapCount); ++j) {
      // The first tap meets the bin half positions below i, so the taps are applied in the order
      // given, not mirrored.
      const int64_t k = i - half + j;
      // Taps beyond the table add nothing and the others are not scaled up for it. With taps 0.25,
      // 0.5, 0.25, a scale of 1 and equal counts of 8, inner bins stay 8 while the two end bins
      // fall to 6.
      if (k < 0 || k >= n) {
        continue;
      }
      acc += static_cast<float>(static_cast<double>(taps[j]) * static_cast<double>(from[k]));
    }
    // Negative taps can drive a bin below zero; a count cannot go there.
    to[i] = TruncToUInt32(acc * factor);
  }
  return true;
}

bool HistogramFillGaps(BufferTools* tools, VXHistogram* histogram, uint32_t* filled,
                       uint32_t channel)
{
  uint32_t* counts = CountsOf(tools, histogram, channel);
  if (counts == nullptr) {
    return false;
  }
  const uint32_t bins = histogram->Bins();
  uint32_t n = 0;
  // The two end bins are left out, as each has a neighbour on one side only.
  for (uint32_t i = 1; i + 1 < bins; ++i) {
    if (counts[i] == 0) {
      // The table is changed from left to right while it is read, so a filled bin serves as the
      // left neighbour of the next gap: 8, 0, 0, 4 becomes 8, 4, 4, 4. A gap between two zeros
      // stays 0 and is counted in n all the same.
      counts[i] = (counts[i - 1] + counts[i + 1]) / 2;
      ++n;
    }
  }
  if (filled != nullptr) {
    *filled = n;
  }
  return true;
}

bool HistogramBoxSmooth(BufferTools* tools, const VXHistogram* source, const int32_t* radius,
                        VXHistogram* destination, uint32_t channel)
{
  const uint32_t* from = CountsOf(tools, source, channel);
  uint32_t* to = CountsOf(tools, destination, channel);
  if (from == nullptr || to == nullptr || radius == nullptr || *radius < 0 ||
      source == destination || source->Bins() != destination->Bins()) {
    return false;
  }
  const uint32_t bins = source->Bins();
  const uint32_t r = static_cast<uint32_t>(*radius);
  const uint64_t window = 2 * static_cast<uint64_t>(r) + 1;
  // At least one full window must fit into the table; the first sum and the clearing below both
  // rely on it to stay in range.
  if (window > bins) {
    return false;
  }
  const uint32_t w = static_cast<uint32_t>(window);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < w; ++i) {
    // The r bins at each end have no full window and keep this 0. The other bins cleared here are
    // written again below, and the clearing does not disturb the sum because from belongs to
    // another histogram.
    to[i] = 0;
    to[bins - 1 - i] = 0;
    sum += from[i];
  }
  to[r] = sum / w;
  for (uint32_t i = r + 1; i + r < bins; ++i) {
    // The window slides by one bin: the entering count is added and the leaving one subtracted, so
    // the cost does not grow with the radius. For radius 1 and the counts 3, 6, 9, 0 the sums are
    // 18 and 15, which give 0, 6, 5, 0.
    sum = sum + from[i + r] - from[i - r - 1];
    to[i] = sum / w;
  }
  return true;
}

bool HistogramZeroBelow(BufferTools* tools, uint32_t threshold, VXHistogram* histogram,
                        uint32_t channel)
{
  uint32_t* counts = CountsOf(tools, histogram, channel);
  uint32_t largest = 0;
  if (counts == nullptr || !histogram->MaxCount(&largest, 0, histogram->Bins(), channel)) {
    return false;
  }
  // A threshold at or above the largest count changes nothing and still succeeds; one above it
  // would otherwise empty the channel. With the threshold 5, the counts 1, 5, 9 become 0, 5, 9.
  if (threshold < largest) {
    for (uint32_t i = 0; i < histogram->Bins(); ++i) {
      if (counts[i] < threshold) {
        counts[i] = 0;
      }
    }
  }
  return true;
}

bool HistogramRebin8(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                     uint32_t channel)
{
  const uint32_t* from = CountsOf(tools, source, channel);
  if (from == nullptr || destination == nullptr || source == destination) {
    return false;
  }
  const uint32_t bins = source->Bins();
  // The new table takes all of the source's channels, but only the requested one is filled. The
  // additions below rely on its counts starting at zero.
  if (!destination->Create(8, source->Channels())) {
    return false;
  }
  uint32_t* to = destination->GetCountPointer(channel, 0);
  if (to == nullptr) {
    return false;
  }
  const float last = static_cast<float>(bins - 1);
  for (uint32_t i = 0; i < bins; ++i) {
    // The first bin maps to 0 and the last to 255, with rounding to the nearest bin between them:
    // of 1024 bins, bin 512 lies at 127.6 and goes to 128. Counts are moved whole, so the total is
    // kept.
    const float position = static_cast<float>(i) * 255.0f / last;
    const uint32_t bin = TruncToUInt32(static_cast<double>(position) + 0.5);
    to[std::min(bin, 255u)] += from[i];
  }
  return true;
}

bool HistogramPeakProminence(BufferTools* tools, const VXHistogram* source,
                             VXHistogram* destination, uint32_t channel)
{
  const uint32_t* s = CountsOf(tools, source, channel);
  // The copy gives the destination the source's size and puts the counts in place, so that the
  // steps below need only clear what is not a peak. The comparisons read s, which stays unchanged.
  if (s == nullptr || destination == nullptr || source == destination ||
      !source->CopyTo(*destination)) {
    return false;
  }
  uint32_t* d = destination->GetCountPointer(channel, 0);
  if (d == nullptr) {
    return false;
  }
  const uint32_t n = source->Bins();
  // Keep only the peaks of the source.
  if (s[0] < s[1]) {
    d[0] = 0;
  }
  if (s[n - 1] < s[n - 2]) {
    d[n - 1] = 0;
  }
  for (uint32_t i = 1; i + 1 < n; ++i) {
    // A peak must be higher than its left neighbour and at least as high as its right one, so of a
    // plateau such as 1, 5, 5, 1 only the first bin is kept.
    if (s[i] < s[i + 1] || s[i] <= s[i - 1]) {
      d[i] = 0;
    }
  }
  // Two equal marks side by side can remain only at the upper end, where the last bin is compared
  // with one neighbour and may equal it. The left one is dropped, so that this plateau counts once
  // too.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (d[i] != 0 && d[i] == d[i + 1]) {
      d[i] = 0;
    }
  }
  // The peak heights are saved because d is cleared and then receives the prominences.
  const std::vector<uint32_t> marks(d, d + n);
  std::fill(d, d + n, 0u);
  uint32_t highestBin = 0;
  for (uint32_t i = 1; i < n; ++i) {
    // The strict comparison selects the first of several equally high peaks.
    if (marks[i] > marks[highestBin]) {
      highestBin = i;
    }
  }
  // Prominence: the height above the higher of the two lowest points before a higher peak.
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t h = marks[j];
    if (h == 0) {
      continue;
    }
    uint32_t rightMin = h;
    // The walk to the right passes over bins of equal height, while the walk to the left stops at
    // them. Of two equal peaks, the left one is therefore measured across the right one, but not
    // the other way round.
    for (uint32_t k = j + 1; k < n && s[k] <= h; ++k) {
      rightMin = std::min(rightMin, s[k]);
    }
    uint32_t leftMin = h;
    for (uint32_t k = j; k-- > 1 && s[k] < h;) {
      leftMin = std::min(leftMin, s[k]);
    }
    // For the counts 0, 9, 4, 6, 2, 0, the peak of 6 meets 4 on the left before the higher 9, and
    // 0 on the right, so its prominence is 6 - 4 = 2.
    d[j] = h - std::max(leftMin, rightMin);
  }
  // The highest peak has no higher one to be measured against, so it keeps its full height in
  // place of the value from the loop.
  d[highestBin] = marks[highestBin];
  return true;
}

} // namespace velor::processing

namespace {

// The share of the counts cut from each end of the table when the peak search measures the
// table's span.
constexpr float kPeakSpanTail = 0.01f;
// The smoothing radius is the span divided by this, and at least one bin.
constexpr uint32_t kPeakSmoothingDivisor = 90;
// The foot of the peak: its counts fall to the mean of the three centre counts divided by this.
constexpr uint32_t kPeakFootDivisor = 8;
// The share of the peak's area within one standard deviation of a normal distribution.
constexpr double kOneSigmaShare = 0.682;

// The box-smoothed copy of the channel that the peak and its half-height edges are found on.
bool SmoothForPeakSearch(BufferTools* tools, const VXHistogram* histogram, uint32_t channel,
                         VXHistogram& smoothed)
{
  uint32_t lo = 0;
  uint32_t hi = 0;
  if (!HistogramPercentileRange(tools, histogram, kPeakSpanTail, kPeakSpanTail, &lo, &hi,
                                channel)) {
    return false;
  }
  // The percentile search never returns a low bin above the high one, so the difference cannot
  // wrap. A span of 900 bins gives a radius of 10; below 180 the radius is 1.
  const int32_t radius =
      std::max<int32_t>(1, static_cast<int32_t>((hi - lo) / kPeakSmoothingDivisor));
  // The smoothed table needs as many bins as the raw one, or the smoothing would refuse it; this
  // also makes bin numbers found on one valid on the other.
  return smoothed.Create(histogram->InputBits(), histogram->Channels()) &&
         HistogramBoxSmooth(tools, histogram, &radius, &smoothed, channel);
}

// From the start bin uphill to the right, then uphill to the left: the top of the peak.
uint32_t ClimbToPeak(const uint32_t* t, uint32_t n, uint32_t start)
{
  uint32_t p = start;
  // Equal neighbours count as uphill, so the climb crosses flat stretches. From a start on the
  // right slope this loop stays put and the next one climbs; otherwise the next one backs over a
  // flat top to its first bin, so 1, 4, 4, 2 entered at bin 0 gives bin 1.
  while (p + 1 < n && t[p + 1] >= t[p]) {
    ++p;
  }
  while (p > 0 && t[p - 1] >= t[p]) {
    --p;
  }
  return p;
}

// The first bins at or below half the peak's height on both sides; false when the peak's lobe
// runs off the table.
bool FindHalfHeightEdges(const uint32_t* t, uint32_t n, uint32_t p, uint32_t& left, uint32_t& right)
{
  const uint32_t half = t[p] / 2;
  right = p + 1;
  while (right < n && t[right] > half) {
    ++right;
  }
  // A peak at bin 0 has no left side, and leaving here also keeps p - 1 below from wrapping.
  if (right >= n || p == 0) {
    return false;
  }
  left = p - 1;
  while (left > 0 && t[left] > half) {
    --left;
  }
  // The loop may also stop because it has reached bin 0; the edge counts only if that bin is low
  // enough as well.
  return t[left] <= half;
}

// Widens the edges over the raw counts while the next two bins stay above the foot level.
void WidenToFoot(const uint32_t* s, uint32_t n, uint32_t c, uint32_t& left, uint32_t& right)
{
  // c - 1 and c + 1 are inside the table because left and right lie on different sides of the peak
  // and c is midway between them. Centre counts of 80, 96 and 88 have the mean 88 and give a foot
  // of 11.
  const uint32_t foot = ((s[c - 1] + s[c] + s[c + 1]) / 3) / kPeakFootDivisor;
  // The limits n - 2 and 1 keep right + 2 and left - 2 within the table. One bin at or below the
  // foot among the next two is enough to stop the widening on that side.
  while (right < n - 2 && s[right + 1] > foot && s[right + 2] > foot) {
    ++right;
  }
  while (left > 1 && s[left - 1] > foot && s[left - 2] > foot) {
    --left;
  }
}

// The half-width u around the centre whose counts reach the one-sigma share of the window's
// area; false when the window leaves the table or the counts (wrapped) never reach it.
bool OneSigmaHalfWidth(const uint32_t* s, uint32_t n, uint32_t c, uint32_t reach, uint32_t& u)
{
  // The window is symmetric about c and must fit on both sides. The sum is taken in 64 bits so
  // that a large reach cannot wrap past the test.
  if (reach > c || static_cast<uint64_t>(c) + reach > n - 1) {
    return false;
  }
  uint32_t area = 0;
  for (uint32_t k = c - reach; k <= c + reach; ++k) {
    area += s[k];
  }
  const uint32_t target = TruncToUInt32(area * kOneSigmaShare);
  uint32_t acc = s[c];
  u = 0;
  // The window grows by one bin on each side until the share is met. For the counts 10, 20, 40,
  // 20, 10 the area is 100 and the target 68; the sum goes from 40 to 80, so u is 1. Stopping at
  // reach keeps the reads inside the window checked above.
  while (acc < target) {
    if (u == reach) {
      return false;
    }
    ++u;
    acc += s[c + u] + s[c - u];
  }
  return true;
}

// The amplitude of the normal curve of half-width u fitted to the counts around the centre; the
// centre count itself when u is 0.
uint32_t GaussianAmplitude(const uint32_t* s, uint32_t c, uint32_t u)
{
  // With a half-width of 0 the loop below would add nothing to the denominator and the division
  // would be by zero.
  if (u == 0) {
    return s[c];
  }
  double numerator = s[c];
  double denominator = 0.0;
  const double spread = 2.0 * static_cast<double>(u) * static_cast<double>(u);
  for (uint32_t z = 1; z <= u; ++z) {
    numerator += static_cast<double>(s[c + z]) + static_cast<double>(s[c - z]);
    denominator += 2.0 * std::exp(-(static_cast<double>(z) * z) / spread);
  }
  return TruncToUInt32(numerator / denominator);
}

} // namespace

namespace velor::processing {

bool HistogramPeakWidth(BufferTools* tools, const VXHistogram* histogram, const uint32_t* startBin,
                        uint32_t* centre, uint32_t* width, uint32_t* amplitude, uint32_t channel)
{
  const uint32_t* s = CountsOf(tools, histogram, channel);
  if (s == nullptr || startBin == nullptr || centre == nullptr || width == nullptr ||
      amplitude == nullptr) {
    return false;
  }
  const uint32_t n = histogram->Bins();
  if (*startBin >= n) {
    return false;
  }
  VXHistogram smoothed;
  if (!SmoothForPeakSearch(tools, histogram, channel, smoothed)) {
    return false;
  }
  // From here on t is the smoothed channel and s the raw one: the peak and its edges are located
  // on t, while foot, area and amplitude are measured on s, which the smoothing has not flattened.
  const uint32_t* t = smoothed.GetCountPointer(channel, 0);
  const uint32_t peak = ClimbToPeak(t, n, *startBin);
  uint32_t left = 0;
  uint32_t right = 0;
  if (!FindHalfHeightEdges(t, n, peak, left, right)) {
    return false;
  }
  // The centre is fixed from the half-height edges before they are widened, so a long tail on one
  // side of the foot does not pull it along.
  const uint32_t c = (left + right) / 2;
  WidenToFoot(s, n, c, left, right);
  uint32_t u = 0;
  // The longer of the two sides is taken as the reach, so that the symmetric window covers both
  // edges. The outputs are written only after this last step that can fail.
  if (!OneSigmaHalfWidth(s, n, c, std::max(right - c, c - left), u)) {
    return false;
  }
  *centre = c;
  *width = u;
  *amplitude = GaussianAmplitude(s, c, u);
  return true;
}

double HistogramWeightedMean(uint32_t first, const uint32_t* counts, uint32_t last)
{
  if (counts == nullptr) {
    return 0.0;
  }
  double products = 0.0;
  double sum = 0.0;
  // The 64-bit counter lets the loop end even when last is the largest uint32_t value. counts is
  // indexed by the bin number itself, not relative to first.
  for (uint64_t i = first; i <= last; ++i) {
    products += static_cast<uint32_t>(static_cast<uint32_t>(i) * counts[i]);
    sum += counts[i];
  }
  // Without counts in the range the products are 0 too, so the result is 0 and not a division by
  // zero. For bins 2 and 3 with the counts 1 and 3 the mean is 11 / 4 = 2.75.
  return sum != 0.0 ? products / sum : products;
}

double HistogramSquaredDeviation(uint32_t first, const uint32_t* counts, uint32_t last)
{
  const double mean = HistogramWeightedMean(first, counts, last);
  // HistogramWeightedMean answers null counts with 0, so this test also keeps the null pointer
  // from being read in the next call.
  if (mean == 0.0 || first > last) {
    return 0.0;
  }
  return HistogramSquaredDeviationAbout(mean, first, counts, last);
}

double HistogramSquaredDeviationAbout(double mean, uint32_t first, const uint32_t* counts,
                                      uint32_t last)
{
  // The squares are weighted with the counts and summed, not divided by the number of samples.
  // counts must reach at least to last; the caller vouches for that here.
  double total = 0.0;
  for (uint64_t i = first; i <= last; ++i) {
    const double d = static_cast<double>(i) - mean - 1.0;
    total += d * d * counts[i];
  }
  return total;
}

} // namespace velor::processing

namespace {

bool BufferHistogram(const VXBuffer2D* buffer, BufferTools* tools, VXHistogram& histogram)
{
  // The order matters: the null test guards the dereference, and the histogram needs its size from
  // the buffer before the samples can be counted into it.
  return buffer != nullptr && histogram.CreateForBuffer(*buffer) &&
         ComputeHistogram(tools, buffer, &histogram);
}

} // namespace

namespace velor::processing {

bool BufferTailRatioAbove(const VXBuffer2D* buffer, BufferTools* tools, const uint32_t* sumLimit,
                          const uint32_t* countLimit, const float* ratio, const uint32_t* channel)
{
  if (buffer == nullptr || sumLimit == nullptr || countLimit == nullptr || ratio == nullptr ||
      channel == nullptr || *channel >= buffer->GetChannels()) {
    return false;
  }
  VXHistogram histogram;
  return BufferHistogram(buffer, tools, histogram) &&
         HistogramTailRatioAbove(histogram, *sumLimit, *countLimit, *ratio, *channel);
}

bool HistogramTailRatioAbove(const VXHistogram& histogram, uint32_t sumLimit, uint32_t countLimit,
                             float ratio, uint32_t channel)
{
  const uint32_t* counts = histogram.GetCountPointer(channel, 0);
  if (counts == nullptr) {
    return false;
  }
  const uint32_t bins = histogram.Bins();
  uint32_t top = 0;
  // The decrement sits in the condition so that bin 0 is visited without the unsigned index
  // wrapping. If no count exceeds the limit, top stays 0.
  for (uint32_t i = bins; i-- > 0;) {
    if (counts[i] > countLimit) {
      top = i;
      break;
    }
  }
  uint32_t j = 0;
  uint32_t running = 0;
  // j ends one past the bin at which the sum reaches the limit; a limit of 0 leaves it at 0.
  while (running < sumLimit && j < bins) {
    running += counts[j];
    ++j;
  }
  // The split lies about three quarters of the way from j to top: 40 and 200 have the middle 120,
  // and the middle of 120 and 200 is 160. Only bins beyond the split count as tail.
  const uint32_t split = ((j + top) / 2 + top) / 2;
  uint32_t above = 0;
  uint32_t total = 0;
  for (uint32_t i = 0; i < bins; ++i) {
    total += counts[i];
    if (i > split) {
      above += counts[i];
    }
  }
  // An image without samples has no tail.
  if (total == 0) {
    return false;
  }
  return static_cast<float>(above) / static_cast<float>(total) >= ratio;
}

bool BufferOccupiedRange(uint32_t channel, const VXBuffer2D* buffer, BufferTools* tools,
                         uint32_t* first, uint32_t* last)
{
  if (buffer == nullptr || channel >= buffer->GetChannels()) {
    return false;
  }
  // A single plane whose samples fill their container: every sample has a bin of its own, so
  // the first and last occupied bins are the smallest and largest samples, found in one pass
  // without counting.
  const uint32_t container = buffer->GetContainerBits();
  if (tools != nullptr && first != nullptr && last != nullptr && buffer->IsValid() &&
      buffer->GetChannels() == 1 && buffer->GetBits() == container && buffer->GetWidth() > 0 &&
      buffer->GetHeight() > 0 && buffer->GetPlanePtr(0) != nullptr) {
    const int32_t w = buffer->GetWidth();
    const int32_t h = buffer->GetHeight();
    const int32_t stride = buffer->GetStride();
    bool found = false;
    uint32_t low = 0;
    uint32_t high = 0;
    if (container == 8) {
      uint8_t mn = 0;
      uint8_t mx = 0;
      found = tools->MinMax8u(buffer->GetPlaneAs<const uint8_t>(0), w, h, mn, mx, stride);
      low = mn;
      high = mx;
    } else if (container == 16) {
      uint16_t mn = 0;
      uint16_t mx = 0;
      found = tools->MinMax16u(buffer->GetPlaneAs<const uint16_t>(0), w, h, mn, mx, stride);
      low = mn;
      high = mx;
    }
    // If the kernel reports failure, or the container is of another width, the outputs are still
    // untouched and the slower way through a histogram decides.
    if (found) {
      *first = low;
      *last = high;
      return true;
    }
  }
  VXHistogram histogram;
  return BufferHistogram(buffer, tools, histogram) &&
         HistogramOccupiedRange(tools, &histogram, first, last, channel);
}

bool BufferPercentileCut(const VXBuffer2D* buffer, BufferTools* tools, uint32_t* low,
                         uint32_t* high, const uint32_t* channel, const float* lowFraction,
                         const float* highFraction)
{
  if (buffer == nullptr || low == nullptr || high == nullptr || channel == nullptr ||
      lowFraction == nullptr || highFraction == nullptr) {
    return false;
  }
  VXHistogram histogram;
  // The number of samples is multiplied in 64 bits, since an image of 50000 by 50000 already
  // exceeds the int32_t range.
  return BufferHistogram(buffer, tools, histogram) &&
         HistogramPercentileCut(histogram, tools,
                                static_cast<int64_t>(buffer->GetWidth()) * buffer->GetHeight(),
                                *channel, *lowFraction, *highFraction, *low, *high);
}

bool HistogramPercentileCut(const VXHistogram& histogram, BufferTools* tools, int64_t samples,
                            uint32_t channel, float lowFraction, float highFraction, uint32_t& low,
                            uint32_t& high)
{
  uint32_t first = 0;
  uint32_t last = 0;
  if (!HistogramOccupiedRange(tools, &histogram, &first, &last, channel)) {
    return false;
  }
  const uint32_t* counts = histogram.GetCountPointer(channel, 0);
  const auto total = static_cast<float>(samples);
  uint32_t lowBin = first;
  uint32_t acc = 0;
  // Each bin is added and then stepped over, so the result is the bin after the one that reached
  // the share. With 10 counts in each of ten bins, 100 samples and 0.25 at both ends, the sum
  // reaches 30 after three bins and the cut leaves bins 3 to 6.
  while (static_cast<float>(acc) < lowFraction * total && lowBin < last) {
    acc += counts[lowBin];
    ++lowBin;
  }
  uint32_t highBin = last;
  acc = 0;
  // The upper walk stops at lowBin, so high never falls below low, however large the two fractions
  // are.
  while (highFraction * total > static_cast<float>(acc) && highBin > lowBin) {
    acc += counts[highBin];
    --highBin;
  }
  low = lowBin;
  high = highBin;
  return true;
}

bool DistanceFromCentre(double* output, const int32_t* width, const int32_t* height)
{
  if (output == nullptr || width == nullptr || height == nullptr || *width <= 0 || *height <= 0) {
    return false;
  }
  // The centre is half the size, not half the last index: for width 4 and height 3 it is at column
  // 2 and row 1.5, so the first entry is the root of 2.25 + 4, which is 2.5.
  const double cy = *height * 0.5;
  const double cx = *width * 0.5;
  for (int32_t i = 0; i < *height; ++i) {
    for (int32_t j = 0; j < *width; ++j) {
      const double dy = i - cy;
      const double dx = j - cx;
      // The rows follow one another without gaps, so the caller provides width * height doubles.
      // The index is formed in size_t, because the product may exceed 32-bit range.
      output[static_cast<size_t>(i) * static_cast<size_t>(*width) + j] =
          std::sqrt(dy * dy + dx * dx);
    }
  }
  return true;
}

} // namespace velor::processing
