#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;

namespace velor::imaging {

// Copies the source planes into the destination with the 8- or 16-bit plane copy; with
// replicate, source plane i mod source channels goes to every destination plane i.
bool CopyBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                bool replicate);

// Paints value (shifted by shift and clamped to the source's range) over the source through an
// 8-bit mask into the destination: mask 0 keeps the source sample. A null mask copies.
bool BlendBufferWithMask(BufferTools* tools, const int32_t& value, const int32_t& shift,
                         const VXBuffer2D* source, const VXBuffer2D* mask, VXBuffer2D* destination);

} // namespace velor::imaging
