#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;
class VXHistogram;

namespace velor::processing {

// One multi-level equalisation: the band between a narrow (A) and a wide (B) Gaussian of every
// level is stretched through a window around its mean and added, with a per-level gain, to the
// wide Gaussian and to the expanded result of the coarser levels.
struct EqualisationParameters
{
  int32_t levelCount = 0;
  int32_t factor = 0;
  int32_t narrowTaps = 0;
  uint32_t narrowSpread = 0;
  int32_t wideTaps = 0;
  uint32_t wideSpread = 0;
  int32_t border = 0;
  const int32_t* bandGain = nullptr;    // levelCount entries, percent
  const int32_t* windowScale = nullptr; // levelCount entries, 1/128 of the band's deviation
  const double* exponent = nullptr;     // levelCount entries
};

// One plane; 8-bit planes use the 16-bit instance after widening. maxValue is the source's
// maximum; histogram channel 0 holds at least maxValue + 1 bins and receives the histogram of the
// result (inside the border). The source may be the destination: it is read whole before any
// result is written.
bool EqualisePlane(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride, int32_t maxValue, VXHistogram* histogram,
                   const velor::processing::EqualisationParameters& parameters);
bool EqualisePlane(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride, int32_t maxValue, VXHistogram* histogram,
                   const velor::processing::EqualisationParameters& parameters);

// The stretch curve of one level: 0 below low, maxValue above high, two power-law halves between.
void FillLevelCurve(int32_t* table, int32_t maxValue, uint32_t low, uint32_t high, double exponent);

// A table the source's samples go through before they are equalised (16-bit sources only):
// entry s for a sample s up to last, larger samples taking entry last. bounded when no sample's
// entry passes the source's maximum value.
struct SourceMap
{
  const uint16_t* entries = nullptr;
  uint16_t last = 0;
  bool bounded = false;
};

// The cephalometric equalisation of the source, or of its samples mapped through map.
bool EqualiseCeph(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                  VXHistogram* histogram, int32_t levelCount, int32_t windowScale, int32_t bandGain,
                  int32_t factor, int32_t narrowTaps, uint32_t narrowSpread, int32_t border,
                  uint32_t channel, const SourceMap* map = nullptr);
bool EqualisePano(const VXBuffer2D* source, BufferTools* tools, VXBuffer2D* destination,
                  VXHistogram* histogram, int32_t levelCount, int32_t factor, int32_t narrowTaps,
                  int32_t wideTaps, uint32_t narrowSpread, uint32_t wideSpread, int32_t border,
                  const int32_t* bandGain, const int32_t* windowScale, uint32_t channel);
// Creates the histogram for the source and runs EqualisePano.
bool EqualisePanoStep(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                      int32_t levelCount, int32_t factor, int32_t narrowTaps, int32_t wideTaps,
                      uint32_t narrowSpread, uint32_t wideSpread, int32_t border,
                      const int32_t* bandGain, const int32_t* windowScale, uint32_t channel);

} // namespace velor::processing
