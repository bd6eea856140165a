/*
 * Snaps a rectangle to a step grid and intersects it with another, handling x and y as independent
 * spans with one helper per operation. Intersect clips copies of its fields and stores them once
 * both axes pass, so a clip that fails on y leaves no half-updated rectangle.
 */
#include "foundations/imaging/VXRect.h"

namespace {
// Widens [start, start + length) outward to multiples of step (coordinates are non-negative).
void AlignAxis(int32_t& start, int32_t& length, uint32_t step)
{
  if (step <= 1) {
    return;
  }
  const uint32_t s = static_cast<uint32_t>(start);
  const uint32_t left = (s / step) * step;
  // Start 5, length 6, step 4: left is 4 and right is (5 + 6 + 3) / 4 * 4 = 12, so the length
  // becomes 8.
  const uint32_t right = ((s + static_cast<uint32_t>(length) + step - 1) / step) * step;
  start = static_cast<int32_t>(left);
  const int32_t difference = static_cast<int32_t>(right - left);
  length = difference > 0 ? difference : 0;
}

// Clips one axis against [otherStart, otherStart + otherLength); false when it becomes empty.
bool ClipAxis(int32_t& start, int32_t& length, int32_t otherStart, int32_t otherLength)
{
  if (start < otherStart) {
    length -= otherStart - start;
    start = otherStart;
    if (length <= 0) {
      return false;
    }
  }
  const int32_t available = otherStart + otherLength - start;
  if (length > available) {
    length = available;
    if (available <= 0) {
      return false;
    }
  }
  return true;
}
} // namespace

bool VXRect::AlignTo(uint32_t xStep, uint32_t yStep)
{
  AlignAxis(x, width, xStep);
  AlignAxis(y, height, yStep);
  return width > 0 && height > 0;
}

bool VXRect::Intersect(VXRect other)
{
  int32_t cx = x;
  int32_t cw = width;
  int32_t cy = y;
  int32_t ch = height;
  const bool xKept = ClipAxis(cx, cw, other.x, other.width);
  const bool yKept = xKept && ClipAxis(cy, ch, other.y, other.height);
  if (!xKept || !yKept) {
    x = y = width = height = 0;
    return false;
  }
  x = cx;
  y = cy;
  width = cw > 0 ? cw : 0;
  height = ch > 0 ? ch : 0;
  return true;
}
