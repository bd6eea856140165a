#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class BufferTools;
class VXBuffer2D;
class VXHistogram;
class VXLut;

namespace velor::processing {

// The nine kernel parameters and the flag of the second-version cephalometric filters.
struct CephV2Parameters
{
  int16_t narrowSpread = 0;
  int16_t windowScale = 0;
  int16_t levelCount = 0;
  int16_t bandGain = 0;
  int16_t factor = 0;
  int16_t narrowTaps = 0;
  int16_t upperKneePercent = 0;
  int16_t lowerKneePercent = 0;
  int16_t border = 0;
  uint8_t blendLowThresholds = 0;
};

// Thresholds of a histogram, in bins of the full histogram.
struct HistogramThresholdSet
{
  uint32_t t1 = 0;
  double q1 = 0.0;
  double r1 = 0.0;
  uint32_t t2 = 0;
  uint32_t t3 = 0;
};

// The window and the knee-shaped tone curve derived from the thresholds.
struct CephV2ToneValues
{
  uint32_t low = 0;
  uint32_t high = 0;
  int32_t lowerKnee = 0;
  int32_t upperKnee = 0;
  double exponent = 0.0;
  int32_t splitPercent = 0;
};

// Fills the parameters for the BONE and EDGES types of the second, third and plate-scanner
// families; every other type gets zeros. Always true.
bool SetupCephV2Parameters(int32_t type, int32_t mode, int32_t level,
                           velor::processing::CephV2Parameters& parameters);

// Whether the type's range computation may take its input as its work image (BONE and EDGES).
bool CephV2WorksInInput(int32_t type);

// The range computation of the second-version cephalometric filters (type indexes 28-39). The
// BONE and EDGES types may be given the input as their work image. With deferredTone, BONE and
// EDGES on one 16-bit plane leave the equalised samples untoned and give there the toned value of
// every sample value (else it is left empty); the range is that of the toned samples either way.
bool CephV2Kernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, VXBuffer2D* work,
                  uint32_t& low, uint32_t& high, bool& useWork, uint32_t channel,
                  int32_t windowScale, int32_t levelCount, int32_t bandGain, int32_t factor,
                  int32_t narrowTaps, int32_t narrowSpread, int32_t upperKneePercent,
                  int32_t lowerKneePercent, int32_t border, int32_t mode,
                  uint8_t blendLowThresholds, uint32_t divisor,
                  std::vector<uint16_t>* deferredTone = nullptr);

// Whether the type windows its input first (LINEAR and OPTIM), which CephV2WindowedRange computes.
bool CephV2WindowsFirst(int32_t type);

// The range computation of LINEAR and OPTIM on one plane, as CephV2Kernel's with a work image of
// its own, but with the work image asked of work only when a plane must be written: a dark
// LINEAR exposure is windowed from the input's histogram as it stands, and a given-up input
// (inputGivenUp) takes the bright window in place. useWork tells whether the range, and so the
// table, is of the work image; else it is of the input as left.
bool CephV2WindowedRange(BufferTools* tools, int32_t type, VXBuffer2D* input, bool inputGivenUp,
                         const std::function<VXBuffer2D*()>& work, uint32_t& low, uint32_t& high,
                         bool& useWork, uint32_t divisor);

// Logarithmic normalisation and multi-level equalisation of the input into output, with the
// tone values for ToneTableStep; result (if given) receives the histogram of the equalised samples.
bool CephV2BoneEdges(const VXBuffer2D* input, BufferTools* tools, VXBuffer2D* output,
                     uint32_t channel, const velor::processing::CephV2Parameters& parameters,
                     int32_t mode, velor::processing::CephV2ToneValues& tone,
                     VXHistogram* result = nullptr);

// The split index minimising the summed squared deviations of the two classes above the mean.
uint32_t HistogramSplit(uint32_t count, const uint32_t* values);

// Three thresholds and two class means of a histogram of length bins.
bool HistogramThresholds(const uint32_t* values, uint32_t length,
                         velor::processing::HistogramThresholdSet& result);

bool CephV2Knees(const VXHistogram* histogram, BufferTools* tools, int32_t maxValue,
                 int32_t upperKneePercent, int32_t lowerKneePercent, int32_t mode,
                 uint8_t blendLowThresholds, uint32_t channel,
                 velor::processing::CephV2ToneValues& tone);

// Linear to lowerKnee below low, two power-shaped halves up to upperKnee at high, linear above.
bool ToneTableStep(VXLut* table, uint32_t channel, const velor::processing::CephV2ToneValues& tone);

// The channel's row of destination becomes the running mean of the source's row.
bool SmoothTableStep(VXLut* destination, const VXLut* source, uint32_t channel, uint32_t window,
                     int32_t offset);

} // namespace velor::processing
