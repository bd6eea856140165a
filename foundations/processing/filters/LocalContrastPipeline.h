#pragma once

#include <cstdint>

class BufferTools;
class VXBuffer2D;

namespace velor::processing {

// Sharpening chain of the cephalometric types: smooth, build a dilated low-resolution background,
// normalise the difference to it against the smoothed image and add the fine detail with a gain.
bool LocalContrastPipeline(BufferTools* tools, uint32_t channel, int32_t spread1, int32_t spread2,
                           int32_t spread3, int32_t offset, int32_t gain, int32_t ceiling,
                           int32_t borderX, int32_t borderY, int32_t factor,
                           VXBuffer2D* destination, const VXBuffer2D* source);

// output = minF + v (first - minF)(second - minS), v scaling the largest interior product onto
// the interior range of first; clamped to that range. output may be second.
bool NormalisedProduct(BufferTools* tools, int32_t borderX, int32_t borderY, uint32_t channel,
                       VXBuffer2D* output, const VXBuffer2D* second, const VXBuffer2D* first);

// output = base + ((trunc(16 gain / 10) (detail - offset)) >> 4), clamped to [0, ceiling];
// ceiling -1 is the output's maximum.
bool AddScaledDetail(BufferTools* tools, int32_t gain, int32_t offset, VXBuffer2D* output,
                     int32_t ceiling, uint32_t channel, const VXBuffer2D* detail,
                     const VXBuffer2D* base);

// output = minuend + offset - subtrahend, clamped to [0, ceiling]; ceiling -1 as above.
bool OffsetDifference(BufferTools* tools, int32_t offset, VXBuffer2D* output, int32_t ceiling,
                      uint32_t channel, const VXBuffer2D* subtrahend, const VXBuffer2D* minuend);

} // namespace velor::processing
