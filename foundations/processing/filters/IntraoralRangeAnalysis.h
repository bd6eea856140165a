#pragma once

#include <cstdint>
#include <string>

#include "foundations/processing/zones/CutCornersZoneBuilder.h"

class BufferTools;
class VXBuffer2D;
class VXHistogram;

namespace velor::processing {

// The values one intraoral analysis leaves for the tone curve of the same image: the last
// median and the first and last occupied bins. Each filter keeps its own, so two filters never
// see each other's image.
struct IntraoralAnalysisContext
{
  int32_t lastMedian = 0;
  int32_t firstOccupied = 0;
  int32_t lastOccupied = 0;
};

// The four corner cuts of a sensor image.
struct CornerCuts
{
  CornerLegs topLeft;
  CornerLegs topRight;
  CornerLegs bottomLeft;
  CornerLegs bottomRight;
};

// Where the two analysis dumps go (Windows paths, mapped below the system root).
extern const char* const kMedianDumpPath;
extern const char* const kDynamicDumpPath;

// Writes the histogram's text dump to the mapped path, only while a trace level including DEBUG
// is set (not under the untouched ALL masks), never through a symbolic link; a failure is ignored.
void DumpHistogramForDebug(const VXHistogram& histogram, const std::string& windowsPath);

// Value windows of the intraoral filters, per channel. Each returns false at the first failing
// histogram step; useWork tells the filter to read the pre-filtered work image.

// 0 .. the pixel type's maximum.
bool FullRange(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work, int32_t& low,
               int32_t& high, bool& useWork, uint32_t channel);
bool ThresholdRange(BufferTools* tools, const VXHistogram* histogram, int32_t& low, int32_t& high,
                    uint32_t channel, uint32_t thresholdLow, uint32_t thresholdHigh);
bool ThresholdRangeWithCutCorners(BufferTools* tools, const VXBuffer2D* buffer, int32_t& low,
                                  int32_t& high, uint32_t channel, uint32_t thresholdLow,
                                  uint32_t thresholdHigh, int32_t margin,
                                  const velor::processing::CornerCuts& corners);
bool ThresholdRangeStrategy(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                            int32_t& low, int32_t& high, bool& useWork, uint32_t channel,
                            uint32_t thresholdLow, uint32_t thresholdHigh, int32_t margin,
                            const velor::processing::CornerCuts& corners);
bool ThresholdRangeWithPreFilter(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                                 int32_t& low, int32_t& high, bool& useWork, uint32_t channel,
                                 uint32_t thresholdLow, uint32_t thresholdHigh, int32_t margin,
                                 const velor::processing::CornerCuts& corners);
bool CappedThresholdRange(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                          int32_t& low, int32_t& high, int32_t cap, bool& useWork, uint32_t channel,
                          int32_t percent, uint32_t thresholdHigh, uint32_t thresholdLow,
                          int32_t margin, const velor::processing::CornerCuts& corners);
// A window narrower than (maximum + 1) / divisor pre-filters the channel into the work image.
bool LowDynamicCheck(BufferTools* tools, const VXBuffer2D* buffer, int32_t low, int32_t high,
                     VXBuffer2D* work, bool& useWork, uint32_t channel, int32_t divisor,
                     int32_t radius);
// Ring range clamp of the channel into the work image.
bool PreFilterIntoWork(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                       int32_t radius, uint32_t channel);
bool DynamicRangeStrategyA(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                           int32_t& low, int32_t& high, bool& useWork, uint32_t channel,
                           bool lowFromWindow, uint32_t thresholdLow, uint32_t thresholdHigh,
                           int32_t margin, const velor::processing::CornerCuts& corners,
                           uint32_t smoothingWindow, uint32_t windowSum, uint32_t windowStart,
                           bool checkRatio, float ratio);
bool DynamicRangeA(BufferTools* tools, const VXHistogram* histogram, int32_t& low, int32_t& high,
                   uint32_t channel, bool lowFromWindow, uint32_t thresholdLow,
                   uint32_t thresholdHigh, uint32_t smoothingWindow, uint32_t windowSum,
                   uint32_t windowStart, bool checkRatio, float ratio);
bool DynamicRangeStrategyB(BufferTools* tools, const VXBuffer2D* buffer, int32_t cut,
                           int32_t tuningB, VXBuffer2D* work, int32_t& low, int32_t& high,
                           bool& useWork, uint32_t channel, bool lowFromWindow,
                           uint32_t thresholdLow, uint32_t thresholdHigh, int32_t margin,
                           const velor::processing::CornerCuts& corners, uint32_t smoothingWindow,
                           uint32_t windowSum, uint32_t windowStart,
                           velor::processing::IntraoralAnalysisContext& context);
bool DynamicRangeWithMedian(BufferTools* tools, const VXHistogram* histogram, int32_t width,
                            int32_t height, int32_t cut, int32_t& low, int32_t& high,
                            uint32_t channel, bool lowFromWindow, uint32_t thresholdLow,
                            uint32_t thresholdHigh, uint32_t smoothingWindow, uint32_t windowSum,
                            uint32_t windowStart, int32_t* median, bool checkRatio, float ratio);
// A characteristic grey level among the occupied bins of a, judged by the peaks of b.
bool MedianAnalysis(BufferTools* tools, const VXHistogram* a, const VXHistogram* b, uint32_t j,
                    int32_t& median, uint32_t channel);
// Stretches each plane's threshold window over the whole range, in place, when a window end lies
// further inside than the fractions allow.
bool AutoLevelOutput(BufferTools* tools, VXBuffer2D* buffer, int32_t margin,
                     const velor::processing::CornerCuts& corners, uint32_t thresholdLow,
                     uint32_t thresholdHigh, float lowFraction, float highFraction);

} // namespace velor::processing
