#pragma once

#include <cstdint>
#include <string>

#include "foundations/imaging/VXImage.h"

class BufferTools;

// Per-channel histogram of a planar image: a one-row table image of 2^bits bins, one plane per
// channel, each bin an unsigned 32-bit count. Counts and sums wrap as 32-bit values.
class VXHistogram
{
public:
  VXHistogram();
  // A duplicate of the other's table.
  VXHistogram(const VXHistogram& other);
  virtual ~VXHistogram();

  VXHistogram& operator=(const VXHistogram&) = delete;

  bool Release();
  bool Create(uint32_t bits, uint32_t channels);
  bool CreateForBuffer(const VXBuffer2DInfo& buffer);

  bool IsValid() const;
  // log2 of the bin count; 0 when not valid.
  uint32_t InputBits() const;
  uint32_t Bins() const;
  uint32_t Channels() const { return table_.GetChannels(); }

  bool Clear();
  bool ClearChannel(uint32_t channel);
  bool CopyTo(VXHistogram& destination) const;

  // Address of one count; null when the channel has no plane or the bin is outside the table.
  uint32_t* GetCountPointer(uint32_t channel, uint32_t bin);
  const uint32_t* GetCountPointer(uint32_t channel, uint32_t bin) const;
  bool GetCount(uint32_t bin, uint32_t* value, uint32_t channel) const;
  bool SetCount(uint32_t bin, const uint32_t* value, uint32_t channel);

  bool RangeFits(uint32_t start, uint32_t count) const;
  bool Sum(uint32_t* sum, uint32_t start, uint32_t count, uint32_t channel) const;
  bool Total(uint32_t* sum, uint32_t channel) const;
  // The first of equal maxima wins.
  bool ArgMax(uint32_t* bin, uint32_t start, uint32_t count, uint32_t channel) const;
  bool MaxCount(uint32_t* value, uint32_t start, uint32_t count, uint32_t channel) const;
  // The last bin when no earlier bin is occupied.
  bool FirstNonZero(uint32_t* bin, uint32_t channel) const;
  // Bin 0 when no later bin is occupied.
  bool LastNonZero(uint32_t* bin, uint32_t channel) const;
  // Running median over an odd window; the end counts keep their values.
  bool MedianSmooth(uint32_t window, uint32_t channel);

  // The text dump; false (and an empty text) when not valid.
  bool ToText(std::string& text) const;
  bool SaveText(const std::string& path) const;

  const VXImage& GetTable() const { return table_; }
  VXImage& GetTable() { return table_; }

private:
  VXImage table_;
};

namespace velor::processing {

bool CopyTableChannel(const VXHistogram* source, uint32_t sourceChannel, VXHistogram* destination,
                      uint32_t destinationChannel);

// Counts the buffer's samples into the histogram; a depth difference shifts every sample.
bool ComputeHistogram(BufferTools* tools, const VXBuffer2D* buffer, VXHistogram* histogram);

bool HistogramFirstNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t* bin,
                           uint32_t channel);
bool HistogramLastNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t* bin,
                          uint32_t channel);
bool HistogramOccupiedRange(BufferTools* tools, const VXHistogram* histogram, uint32_t* first,
                            uint32_t* last, uint32_t channel);
// Bins that leave the given fractions of all counts below and above; a negative high fraction
// takes the low one.
bool HistogramPercentileRange(BufferTools* tools, const VXHistogram* histogram, float lowFraction,
                              float highFraction, uint32_t* lowBin, uint32_t* highBin,
                              uint32_t channel);
bool HistogramThresholdRange(BufferTools* tools, const VXHistogram* histogram,
                             uint32_t lowThreshold, uint32_t highThreshold, uint32_t* lowBin,
                             uint32_t* highBin, uint32_t channel);
// An output whose sum is never exceeded is left unchanged.
bool HistogramCumulativeRange(BufferTools* tools, const VXHistogram* histogram, uint32_t lowSum,
                              uint32_t highSum, uint32_t* lowBin, uint32_t* highBin,
                              uint32_t channel);
bool HistogramFindWindow(BufferTools* tools, const VXHistogram* histogram, uint32_t length,
                         uint32_t minimumSum, uint32_t defaultPosition, uint32_t* position,
                         uint32_t channel);
bool HistogramCountNonZero(BufferTools* tools, const VXHistogram* histogram, uint32_t from,
                           uint32_t to, uint32_t* number, uint32_t channel);
bool HistogramCumulate(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                       uint32_t channel);
// The cumulative distribution scaled to `scale`; an empty histogram has none and fails.
bool HistogramNormalizedCumulative(BufferTools* tools, const VXHistogram* source,
                                   VXHistogram* destination, uint32_t scale, uint32_t channel);
// Odd tap counts only; terms outside the table are dropped without renormalising.
bool HistogramConvolve(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                       const float* taps, uint32_t tapCount, uint32_t scale, uint32_t channel);
bool HistogramFillGaps(BufferTools* tools, VXHistogram* histogram, uint32_t* filled,
                       uint32_t channel);
bool HistogramBoxSmooth(BufferTools* tools, const VXHistogram* source, const int32_t* radius,
                        VXHistogram* destination, uint32_t channel);
bool HistogramZeroBelow(BufferTools* tools, uint32_t threshold, VXHistogram* histogram,
                        uint32_t channel);
// Re-creates the destination with 256 bins and adds every source bin into its nearest one.
bool HistogramRebin8(BufferTools* tools, const VXHistogram* source, VXHistogram* destination,
                     uint32_t channel);
bool HistogramPeakProminence(BufferTools* tools, const VXHistogram* source,
                             VXHistogram* destination, uint32_t channel);
// Centre, width and amplitude of a Gaussian-like peak found from a start bin.
bool HistogramPeakWidth(BufferTools* tools, const VXHistogram* histogram, const uint32_t* startBin,
                        uint32_t* centre, uint32_t* width, uint32_t* amplitude, uint32_t channel);

// Statistics of a count array over first..last.
double HistogramWeightedMean(uint32_t first, const uint32_t* counts, uint32_t last);
double HistogramSquaredDeviation(uint32_t first, const uint32_t* counts, uint32_t last);
// The sum over first .. last of (i - mean - 1)^2 x counts[i], summed in that order: the second
// half of HistogramSquaredDeviation, for a mean already known.
double HistogramSquaredDeviationAbout(double mean, uint32_t first, const uint32_t* counts,
                                      uint32_t last);

bool BufferTailRatioAbove(const VXBuffer2D* buffer, BufferTools* tools, const uint32_t* sumLimit,
                          const uint32_t* countLimit, const float* ratio, const uint32_t* channel);
bool BufferOccupiedRange(uint32_t channel, const VXBuffer2D* buffer, BufferTools* tools,
                         uint32_t* first, uint32_t* last);
bool BufferPercentileCut(const VXBuffer2D* buffer, BufferTools* tools, uint32_t* low,
                         uint32_t* high, const uint32_t* channel, const float* lowFraction,
                         const float* highFraction);
// The two above on a histogram of the buffer already counted (samples: the buffer's width x
// height), for a caller that asks both of one image.
bool HistogramTailRatioAbove(const VXHistogram& histogram, uint32_t sumLimit, uint32_t countLimit,
                             float ratio, uint32_t channel);
bool HistogramPercentileCut(const VXHistogram& histogram, BufferTools* tools, int64_t samples,
                            uint32_t channel, float lowFraction, float highFraction, uint32_t& low,
                            uint32_t& high);
// Element (i, j) at i x width + j: the distance of row i, column j from the image centre.
bool DistanceFromCentre(double* output, const int32_t* width, const int32_t* height);

} // namespace velor::processing
