#pragma once

#include <cstdint>

#include "foundations/processing/filters/VectorWidth.h"

class BufferTools;
class VXBuffer2D;
class VXImage;
class VXLut;

namespace velor::processing {

// The range computation of the first cephalometric filter: a corrected and, for bright images,
// tone-shaped copy of the input in work, and the display window [low, high].
bool CephV1Kernel(BufferTools* tools, int32_t type, const VXBuffer2D* input, VXImage* work,
                  uint32_t& low, uint32_t& high, bool& useWork, uint32_t channel, uint32_t divisor);

// True when more than 0.3 of the channel's samples lie in the upper part of the range (the sum
// limit is the sample count over divisor).
bool CephBrightExposure(BufferTools* tools, const VXBuffer2D* input, uint32_t channel,
                        uint32_t divisor);

// Spike removal, radial gain and distortion correction of one channel.
bool CephGeometryCorrection(BufferTools* tools, uint32_t channel, const VXBuffer2D* input,
                            VXBuffer2D* output);

// Evens out the radial fall-off of the exposure; distances holds width x height entries.
bool RadialGainCorrection(BufferTools* tools, const double* distances, int32_t width,
                          int32_t height, uint32_t channel, VXBuffer2D* image);

// The gain of one channel of width x height samples, distances from the table or, without one,
// computed row by row, with passes of the given width (which the caller has checked the processor
// runs): every width gives the same samples.
bool RadialGainPlane(const double* distances, int32_t width, int32_t height, uint32_t channel,
                     VXBuffer2D* image, VectorWidth vectors);

bool CephDistortionStep(BufferTools* tools, uint32_t channel, const VXBuffer2D* source,
                        VXBuffer2D* destination);

// Percentile window of the channel's histogram without bin 0; restrict leaves a border out.
bool HistogramWindow(BufferTools* tools, const VXBuffer2D* image, uint32_t& low, uint32_t& high,
                     bool restrict, uint32_t channel, int32_t border, float lowFraction,
                     float highFraction);

// Fills the channel's row with the window curve 0.35 x^0.5 + 0.65 x^12 over [low, high]:
// stretch 0 maps onto [low, high], stretch 1 onto [0, M].
bool WindowCurveStep(uint32_t channel, VXLut* lut, int32_t stretch, uint32_t low, uint32_t high,
                     bool shaped);

// Maps the channel of source through the lut's channel into the destination's channel.
bool ApplyLutChannelStep(uint32_t channel, const VXLut* lut, BufferTools* tools,
                         const VXBuffer2D* source, VXBuffer2D* destination);

// Contrast settings of the first version that name no kernel of their own run as this type.
inline constexpr int32_t kCephV1Linear = 24;
inline constexpr int32_t kCephV1Optim = 25;

} // namespace velor::processing
