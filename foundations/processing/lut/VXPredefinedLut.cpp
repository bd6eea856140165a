/*
 * Builds the fixed tables by type number. SetType stores the number, and Compute first gives the
 * target the channel count that type needs, then fills it as identity, negative or a list of
 * straight segments. The segments are held on a 0..255 scale and converted to the target's own
 * depths before ApplyLutSegments draws them one after another.
 */
#include "foundations/processing/lut/VXPredefinedLut.h"

#include <vector>

#include "foundations/processing/lut/PredefinedLutSegments.h"

using namespace velor::processing;

namespace {

// A 0..255 value scaled to a depth, in integer arithmetic truncated toward zero.
int32_t Scale255(int32_t value, int32_t bits)
{
  if (value == 0) {
    return 0;
  }
  // The product is taken in 64 bits because 255 x (2^30 - 1) does not fit in 32. For example, 128
  // at 12 bits gives 128 x 4095 / 255 = 2055.
  return static_cast<int32_t>(static_cast<int64_t>(value) * ((int64_t{1} << bits) - 1) / 255);
}

} // namespace

namespace velor::processing {

bool ApplyLutSegments(VXLut* target, const LutSegment* segments, size_t count)
{
  if (target == nullptr || (segments == nullptr && count != 0)) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const LutSegment& s = segments[i];
    // At up to 30 bits a 0..255 value still scales into int32_t, and the shift count is never
    // negative.
    if (s.inBits < 0 || s.inBits > 30 || s.outBits < 0 || s.outBits > 30 || s.channel < 0) {
      return false;
    }
    const int32_t x0 = Scale255(s.x0, s.inBits);
    const int32_t x1 = s.x1 == s.x0 ? x0 : Scale255(s.x1, s.inBits);
    const int32_t y0 = Scale255(s.y0, s.outBits);
    const int32_t y1 = s.y1 == s.y0 ? y0 : Scale255(s.y1, s.outBits);
    // Both ends count, so 0..255 at 8 bits is 256 entries. FillLinear reaches y1 one entry after
    // the last, so the entry at x1 stays a step short of y1.
    const int64_t length = static_cast<int64_t>(x1) - x0 + 1;
    if (x0 < 0 || length < 0) {
      return false;
    }
    // A failure here leaves the segments already drawn in the table.
    if (!target->FillLinear(static_cast<uint32_t>(x0), static_cast<uint32_t>(length), &y0, &y1,
                            static_cast<uint32_t>(s.channel))) {
      return false;
    }
  }
  return true;
}

} // namespace velor::processing

VXPredefinedLut::VXPredefinedLut() : VXCustomLut(0)
{
}

VXPredefinedLut::~VXPredefinedLut() = default;

bool VXPredefinedLut::SetType(const int32_t* type)
{
  if (type == nullptr || *type < 1 || *type > 38) {
    return false;
  }
  type_ = *type;
  return true;
}

uint32_t VXPredefinedLut::GetChannelCount(const VXBuffer2DInfo* buffer)
{
  // The coloured types need one channel per colour plane, even when the buffer is grey.
  if (type_ >= 3 && type_ <= 6) {
    return 3;
  }
  return VXCustomLut::GetChannelCount(buffer);
}

bool VXPredefinedLut::Compute(VXLut* target, const VXBuffer2DInfo* buffer)
{
  if (target == nullptr || buffer == nullptr) {
    return false;
  }
  const uint32_t channels = GetChannelCount(buffer);
  // Only a different channel count rebuilds the table, at the buffer's depth; otherwise the target
  // keeps its own depths.
  if (channels != target->Channels()) {
    target->Release();
    if (!target->CreateSquare(buffer->GetBits(), channels, false)) {
      return false;
    }
  }
  switch (type_) {
  case 1:
    return target->SetIdentity();
  case 2:
    return target->SetInverse();
  case 3:
  case 4:
  case 5:
  case 6: {
    size_t count = 0;
    const PredefinedSegment* list = PredefinedSegmentsOf(type_, &count);
    std::vector<LutSegment> segments(count);
    for (size_t i = 0; i < count; ++i) {
      segments[i].x0 = list[i].x0;
      segments[i].x1 = list[i].x1;
      segments[i].inBits = static_cast<int32_t>(target->InputBits());
      segments[i].y0 = list[i].y0;
      segments[i].y1 = list[i].y1;
      segments[i].outBits = static_cast<int32_t>(target->OutputBits());
      segments[i].channel = list[i].channel;
    }
    return ApplyLutSegments(target, segments.data(), segments.size());
  }
  case 7:
    return true;
  default:
    return false;
  }
}
