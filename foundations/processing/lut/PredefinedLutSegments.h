#pragma once

#include <cstddef>
#include <cstdint>

// A segment of a predefined table before it is given the target's bits: x0, x1, y0, y1 on a
// 0..255 scale and the channel.
struct PredefinedSegment
{
  int32_t x0;
  int32_t x1;
  int32_t y0;
  int32_t y1;
  int32_t channel;
};

namespace velor::processing {

// The segment list of a false-colour or blue-tint table (types 3 to 6); null for other types.
const PredefinedSegment* PredefinedSegmentsOf(int32_t type, size_t* count);

} // namespace velor::processing
