/*
 * Stretches the contrast of a buffer between two percentiles of each channel. PercentileBounds
 * builds a histogram of the inset area, makes it cumulative and scans for the two bins;
 * StretchToPercentiles turns each pair into a ramp in one table and applies that table in place at
 * the end.
 */
#include "foundations/processing/filters/PanoramicPercentiles.h"

#include <algorithm>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/imaging/VXRect.h"
#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/zones/CutCornersZoneBuilder.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

BufferTools* Tools()
{
  return GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
}

} // namespace

namespace velor::processing {

bool PercentileBounds(const VXBuffer2D* buffer, float lowFraction, float highFraction,
                      uint32_t* lowBin, uint32_t* highBin, uint32_t margin, uint32_t channel)
{
  // Written as a negated condition so that NaN fractions are refused as well.
  if (buffer == nullptr || !buffer->IsValid() || lowBin == nullptr || highBin == nullptr ||
      !(lowFraction >= 0.0f && lowFraction < highFraction && highFraction <= 1.0f)) {
    return false;
  }
  BufferTools* tools = Tools();
  const auto m = static_cast<int32_t>(margin);
  // The margin comes off both sides: a width of 1000 with margin 50 leaves 900. A margin above
  // half the size gives 0, not a negative extent.
  const VXRect roi(m, m, std::max(0, buffer->GetWidth() - 2 * m),
                   std::max(0, buffer->GetHeight() - 2 * m));
  const CornerLegs none;
  VXHistogram histogram;
  if (!histogram.CreateForBuffer(*buffer) ||
      !HistogramWithCutCorners(tools, buffer, none, none, none, none, roi, &histogram)) {
    return false;
  }
  VXHistogram cumulative(histogram);
  const bool done = HistogramNormalizedCumulative(tools, &histogram, &cumulative, 1000000, channel);
  bool lowFound = false;
  bool highFound = false;
  // Low needs a share strictly above its fraction, high one that reaches it: shares 0, 0.02, 0.5,
  // 0.99, 1 with fractions 0.02 and 0.99 give bins 2 and 3. A low fraction of 0 thus skips empty
  // leading bins.
  for (uint32_t i = 0; i < cumulative.Bins() && !(lowFound && highFound); ++i) {
    uint32_t count = 0;
    cumulative.GetCount(i, &count, channel);
    const auto x = static_cast<float>(count / 1000000.0);
    if (!lowFound && x > lowFraction) {
      *lowBin = i;
      lowFound = true;
    }
    if (!highFound && x >= highFraction) {
      *highBin = i;
      highFound = true;
    }
  }
  return done;
}

bool StretchToPercentiles(VXBuffer2D* buffer, float lowFraction, float highFraction,
                          uint32_t* bound, bool selector, uint32_t margin)
{
  VXLut table;
  if (buffer == nullptr || !buffer->IsValid() || !table.CreateForBuffer(*buffer, false)) {
    return false;
  }
  const uint32_t entries = table.Entries();
  // The largest output value, for example 4095 for 12 bits.
  const auto top = static_cast<int32_t>((1u << table.OutputBits()) - 1);
  for (uint32_t i = 0; i < buffer->GetChannels(); ++i) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    if (!PercentileBounds(buffer, lowFraction, highFraction, &lo, &hi, margin, i)) {
      continue;
    }
    // Overwritten by each channel that has a window, so the last such channel decides the value.
    if (bound != nullptr) {
      *bound = selector ? hi : lo;
    }
    if (!FillRampChannel(lo, &table, hi, entries, top, i)) {
      return false;
    }
  }
  // The samples change only here, after every channel has been measured, so an earlier failure
  // leaves the buffer as it was.
  return ApplyLut(Tools(), buffer, buffer, &table);
}

} // namespace velor::processing
