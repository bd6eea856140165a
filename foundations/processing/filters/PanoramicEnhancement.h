#pragma once

#include <array>
#include <cstdint>

class BufferTools;
class VXBuffer2D;
class VXLut;

// Range computation and table fill of the panoramic filter types 15-23. The LINEAR types take a
// percentile window; the others measure the image with a computed panoramic curve generator,
// whose three parameters a, b, c the table fill turns into a two-power curve. The parameters are
// held by the caller (one record per filter), so that the table fill of a filter only ever sees
// the values of its own range computation.

namespace velor::processing {

// Number of entries of the equalisation tables.
inline constexpr uint32_t kPanoTableLength = 8;

// Multi-level equalisation settings of the second-version BEST and HIGH types.
struct PanoParameters
{
  int16_t levelCount = 0;
  int16_t factor = 0;
  int16_t narrowTaps = 0;
  int16_t wideTaps = 0;
  int16_t narrowSpread = 0;
  int16_t wideSpread = 0;
  int16_t border = 0;
  std::array<int32_t, kPanoTableLength> bandGain{};
  std::array<int32_t, kPanoTableLength> windowScale{};
};

// The curve c x^a + (1 - c) x^b measured by one range computation.
struct PanoCurveParameters
{
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
};

// All values 0 first; true for types 18, 19 and 20 (19 and 20 with their equalisation settings).
bool SetupPanoParameters(int32_t type, velor::processing::PanoParameters* parameters);

// True for the types whose range computation writes the work image: all but "PANOLINEAR" and
// "CRPANOLINEAR", which only take a percentile window of the input.
bool PanoTypeWritesWork(int32_t type);

// Computes the window low..high of the type and, for the measured types, the curve parameters
// into `curve` (written only on success); useWork is set to 1 when the table is to be applied to
// the work image. The work image may be the input itself: the input is then overwritten.
bool PanoKernel(BufferTools* tools, int32_t type, VXBuffer2D* input, VXBuffer2D* work,
                uint32_t* low, uint32_t* high, uint8_t* useWork, uint32_t channel,
                const velor::processing::PanoParameters* parameters,
                velor::processing::PanoCurveParameters* curve);

// Fills the channel of the table for the type from the window and the curve of the same filter's
// range computation.
bool PanoLutStep(BufferTools* tools, int32_t type, uint32_t low, uint32_t high, VXLut* table,
                 uint32_t channel, const velor::processing::PanoCurveParameters* curve);

} // namespace velor::processing
