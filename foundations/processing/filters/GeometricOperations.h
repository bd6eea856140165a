#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;
class VXConvolutionKernel;

namespace velor::processing {

// Turns every source plane by code quarter turns to the left (0 to 3) into the destination; the
// quarter turns need a destination of swapped shape and never run in place.
bool RotateBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t code);

// Runs the one-dimensional kernel horizontally and vertically over every channel, through the
// packed work buffer; no kernel, or an identity kernel, copies.
bool ConvolveSeparable(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                       VXBuffer2D* work, const VXConvolutionKernel* kernel);

} // namespace velor::processing
