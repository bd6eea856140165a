/*
 * Fills one channel of a lookup table with a tone curve. The gamma and pre-processing curves hand
 * runs of entries to the table with a filler object, the log-logistic curve computes each entry
 * and writes it through PutClamped, and the fixed curves turn listed points into segments. The
 * compressed curve builds a fixed curve in a scratch table, resamples it into the real one and
 * applies the value window last. The log-logistic curve also reads a context, which the analysis
 * of the same image has to fill first. A false return can leave the channel partly written.
 */
#include "foundations/processing/filters/IntraoralToneCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundations/processing/framework/AlgorithmLut.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/lut/VXLutGammaFiller.h"
#include "foundations/processing/lut/VXPredefinedLut.h"
#include "foundations/processing/lut/Zep7PreProcessingLutFiller2.h"

using namespace velor::processing;

namespace {

struct SegmentPoints
{
  int32_t x0, x1, y0, y1;
};

// Points on a 0 .. 255 scale; each segment starts at the point where the one before it ends, so an
// edit to a joint has to change both neighbours.
constexpr SegmentPoints kCurveA[] = {
    {0, 58, 0, 0},       {58, 103, 0, 35},     {103, 130, 35, 60},   {130, 155, 60, 88},
    {155, 180, 88, 119}, {180, 218, 119, 179}, {218, 255, 179, 255}, {255, 255, 255, 255}};
// Darker than curve A through the middle (155 gives 55 instead of 88), but at full output from 253
// on.
constexpr SegmentPoints kCurveB[] = {
    {0, 58, 0, 0},        {58, 119, 0, 30},     {119, 155, 30, 55},   {155, 199, 55, 100},
    {199, 218, 100, 135}, {218, 253, 135, 255}, {253, 255, 255, 255}, {255, 255, 255, 255}};

template <size_t N>
bool FillSegments(VXLut* table, const SegmentPoints (&points)[N], uint32_t channel)
{
  if (table == nullptr) {
    return false;
  }
  LutSegment segments[N];
  for (size_t i = 0; i < N; ++i) {
    // The channel travels inside each segment because ApplyLutSegments takes none.
    segments[i] = LutSegment{points[i].x0,
                             points[i].x1,
                             8,
                             points[i].y0,
                             points[i].y1,
                             8,
                             static_cast<int32_t>(channel)};
  }
  return ApplyLutSegments(table, segments, N);
}

// Writes one entry, held to the table's range.
bool PutClamped(VXLut* table, uint32_t index, double value, uint32_t channel)
{
  const double top = static_cast<double>(table->Entries() - 1);
  // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it becomes 0
  // first.
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, top);
  const auto entry = static_cast<int32_t>(v);
  return table->SetEntry(index, &entry, channel);
}

} // namespace

namespace velor::processing {

bool FillGammaWindow(VXLut* table, VXLutGammaFiller& filler, int32_t low, int32_t high,
                     uint32_t channel)
{
  if (table == nullptr || !table->IsValid() || low < 0 || high < low) {
    return false;
  }
  const int32_t n = static_cast<int32_t>(table->Entries());
  const int32_t zero = 0;
  const int32_t top = n - 1;
  bool result = table->FillConstant(0, static_cast<uint32_t>(low) + 1, &zero, channel);
  // A window of one entry has no curve to sample; the maximum above it covers that entry.
  if (high > low) {
    // The call stands left of &&, so this fill runs even when an earlier one failed.
    result = table->FillCurve(static_cast<uint32_t>(low), static_cast<uint32_t>(high - low + 1),
                              &zero, &top, filler, channel) &&
             result;
  }
  // Has to come last, as it overwrites entry high: with low = high = 100, entry 100 goes from 0 to
  // the maximum.
  result = table->FillConstant(static_cast<uint32_t>(high), static_cast<uint32_t>(n - high), &top,
                               channel) &&
           result;
  return result;
}

bool FillLogLogisticWindow(VXLut* table, int32_t low, int32_t high, uint32_t channel,
                           const velor::processing::IntraoralAnalysisContext& context)
{
  if (table == nullptr || !table->IsValid() || channel >= table->Channels()) {
    return false;
  }
  const uint32_t container = table->GetTable().GetContainerBits();
  if (container != 8 && container != 16) {
    return false;
  }
  const int64_t n = table->Entries();
  const double f = static_cast<double>(n - 1);
  const int32_t first = context.firstOccupied;
  // A median of 0 means none was found.
  const int32_t g = context.lastMedian != 0 ? context.lastMedian : low + (high - low) / 2;
  const double span = (static_cast<double>(high) - first) * g;
  // Without a positive centre and span the curve is undefined: the plain window instead.
  if (g <= 0 || !(span > 0.0)) {
    return FillLinearWindow(table, low, high, static_cast<int32_t>(channel));
  }
  // Scales the curve to end exactly at f: at i = high, x is f / g and the two power terms cancel.
  // With f = 255, first = 0, high = 255 and g = 128, t is about 263.1; entry 128 has x = 1 and
  // gets t / 2, rounded to 132, and entry 255 gets 255.
  const double t = f * (1.0 + std::pow(f / g, -5.0));
  for (int64_t i = 0; i < n; ++i) {
    double value = 0.0;
    if (i > high) {
      value = f;
    } else if (i > low) {
      const double x = f * (static_cast<double>(i) - first) / span;
      // At and below the first occupied bin the curve has reached 0.
      value = x > 0.0 ? std::floor(t / (1.0 + std::pow(x, -5.0)) + 0.5) : 0.0;
    }
    if (!PutClamped(table, static_cast<uint32_t>(i), value, channel)) {
      return false;
    }
  }
  return true;
}

bool FillPreProcessingCurve(VXLut* table, int32_t low, int32_t high, float gamma, uint32_t channel)
{
  if (table == nullptr || !table->IsValid()) {
    return false;
  }
  const uint32_t n = table->Entries();
  const auto f = static_cast<float>(n - 1);
  Zep7PreProcessingLutFiller2 filler(f, f, gamma, static_cast<float>(low), static_cast<float>(high),
                                     static_cast<float>((n - 1) >> 4));
  return table->FillCurveFullRange(0, n, filler, channel);
}

bool FillSegmentCurveA(VXLut* table, uint32_t channel)
{
  return FillSegments(table, kCurveA, channel);
}

bool FillSegmentCurveB(VXLut* table, uint32_t channel)
{
  return FillSegments(table, kCurveB, channel);
}

bool FillCompressedSegmentCurve(VXLut* table, bool useCurveA, int32_t low, int32_t high,
                                int32_t tuningA, int32_t tuningB, int32_t reference,
                                int32_t percentage, uint32_t channel)
{
  // Equal tunings would make the divisor of h zero.
  if (tuningA == tuningB || table == nullptr || !table->IsValid()) {
    return false;
  }
  VXLut scratch;
  if (!scratch.CreateLike(*table, false) ||
      !(useCurveA ? FillSegmentCurveA(&scratch, channel) : FillSegmentCurveB(&scratch, channel))) {
    return false;
  }
  const uint32_t n = table->Entries();
  const uint32_t outMax = (uint32_t{1} << table->OutputBits()) - 1;
  // The last entry the compressed curve occupies, truncated at each division. With reference -
  // tuningA = 50, tuningB - tuningA = 100, percentage 100 and 8-bit output: 50 * 255 / 100 = 127.
  uint32_t h = (static_cast<uint32_t>(reference) - static_cast<uint32_t>(tuningA)) *
               static_cast<uint32_t>(percentage) / 100u * outMax /
               (static_cast<uint32_t>(tuningB) - static_cast<uint32_t>(tuningA));
  if (h >= n - 1) {
    h = n - 1;
  }
  const auto top = static_cast<int32_t>(n - 1);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t value = top;
    if (i <= h) {
      // h = 0 leaves one entry, the curve's start.
      const uint32_t from = h == 0 ? 0 : static_cast<uint32_t>(uint64_t{i} * (n - 1) / h);
      if (!scratch.GetEntry(from, &value, channel)) {
        return false;
      }
    }
    if (!table->SetEntry(i, &value, channel)) {
      return false;
    }
  }
  // Negative ends are raised to 0, since the cast would turn them into huge indices.
  return table->ApplyWindow(static_cast<uint32_t>(std::max(low, 0)),
                            static_cast<uint32_t>(std::max(high, 0)), channel);
}

} // namespace velor::processing
