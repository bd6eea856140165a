#pragma once

#include <cstdint>
#include <string>

class BufferTools;
class VXBuffer2D;
class VXHistogram;
class VXLut;

// Whole-buffer operations shared by the filters, plane by plane through the kernel instance. A
// buffer of 32 bits per sample is a float buffer here; the 8- or 16-bit kernel is chosen by the
// source's container, any other container fails.

namespace velor::processing {

// Exclusive-or with a constant in the source's sample range; 0 copies. In place allowed.
bool XorBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
               int32_t value);
bool GetPlaneMean(BufferTools* tools, const VXBuffer2D* buffer, float* mean, uint32_t plane);
// Plane i takes values[i mod count] shifted and clamped to the destination's range.
bool FillBufferCycling(BufferTools* tools, VXBuffer2D* destination, const int32_t* values,
                       uint32_t count, int32_t shift);
bool FillBuffer(BufferTools* tools, VXBuffer2D* destination, int32_t value, int32_t shift);
// minuend + offset - subtrahend, saturated (0 when negative without an offset).
bool SubtractBuffers(BufferTools* tools, const VXBuffer2D* minuend, const VXBuffer2D* subtrahend,
                     VXBuffer2D* destination, int32_t offset);
// (first + second) / 2 with the fraction dropped.
bool AverageBuffers(BufferTools* tools, const VXBuffer2D* first, const VXBuffer2D* second,
                    VXBuffer2D* destination);
bool IsFloat32(const VXBuffer2D* buffer);
bool ConvertIntegerToFloat(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination);
// Nearest integer, saturated to the container; with clamp, also to the destination's bits.
bool ConvertFloatToInteger(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                           bool clamp);
// Samples inside low..high take the inside value, the others the outside value; -1 keeps them.
bool ReplaceInsideOutside(VXBuffer2D* destination, const VXBuffer2D* source, uint32_t low,
                          uint32_t high, int32_t inside, int32_t outside);
// Running median of one channel over an odd window, the ends padded with zeros.
bool MedianFilterHistogram(const VXHistogram* source, VXHistogram* destination, uint32_t window,
                           uint32_t channel);
// 0 below low, a ramp from 0 to top over low..high, top from high to end - 1; entries from end
// on are kept.
bool FillRampChannel(uint32_t low, VXLut* table, uint32_t high, uint32_t end, int32_t top,
                     uint32_t channel);

} // namespace velor::processing
