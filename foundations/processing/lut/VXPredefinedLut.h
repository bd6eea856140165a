#pragma once

#include <cstddef>
#include <cstdint>

#include "foundations/processing/lut/VXCustomLut.h"

// One straight piece of a predefined table: positions and values on a 0..255 scale, scaled to
// the target's input and output bits when applied.
struct LutSegment
{
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t inBits = 8;
  int32_t y0 = 0;
  int32_t y1 = 0;
  int32_t outBits = 8;
  int32_t channel = 0;
};

namespace velor::processing {

// Fills each segment's line into the target, in list order (a later segment overwrites the
// entry it shares with the one before).
bool ApplyLutSegments(VXLut* target, const LutSegment* segments, size_t count);

} // namespace velor::processing

// The fixed tables: 1 identity, 2 negative, 3 and 4 false colour, 5 and 6 blue tint, 7 leaves
// the table unchanged. Types 8..38 are accepted but have no table.
class VXPredefinedLut : public VXCustomLut
{
public:
  VXPredefinedLut();
  ~VXPredefinedLut() override;

  bool SetType(const int32_t* type);
  bool Compute(VXLut* target, const VXBuffer2DInfo* buffer) override;
  uint32_t GetChannelCount(const VXBuffer2DInfo* buffer) override;
};
