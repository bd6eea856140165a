/*
 * Breaks a right triangle into one horizontal run per row and hands the runs to a scanner,
 * stopping at the first one it refuses; the base zone has no pixels to give and fails.
 */
#include "foundations/processing/zones/VXZone.h"

VXZone::~VXZone() = default;

bool VXZone::Scan(VXLineScanner*)
{
  return false;
}

VXZoneRect::VXZoneRect(int32_t x, int32_t y, int32_t width, int32_t height)
    : VXRect(x, y, width, height)
{
}

VXZoneRect::~VXZoneRect() = default;

VXZoneRectTriangle::VXZoneRectTriangle(int32_t corner) : corner_(corner)
{
}

VXZoneRectTriangle::~VXZoneRectTriangle() = default;

bool VXZoneRectTriangle::Scan(VXLineScanner* scanner)
{
  const int32_t a = width;
  const int32_t n = height;
  if (scanner == nullptr || a <= 0 || n <= 0) {
    return false;
  }
  if (corner_ < TOP_LEFT || corner_ > BOTTOM_RIGHT) {
    return false;
  }
  // For a = 6 and n = 3, q is 0, 2, 4: top corners get runs of 6, 4, 2 and bottom corners 0, 2, 4,
  // so a scanner must accept an empty run.
  for (int32_t i = 0; i < n; ++i) {
    // The runs shrink (top corners) or grow (bottom corners) by a/n per row, to the nearest
    // pixel.
    const int32_t q =
        static_cast<int32_t>((static_cast<int64_t>(n / 2) + static_cast<int64_t>(i) * a) / n);
    bool done = false;
    switch (corner_) {
    case TOP_LEFT:
      done = scanner->ScanRun(x, y + i, a - q);
      break;
    case TOP_RIGHT:
      done = scanner->ScanRun(x + q, y + i, a - q);
      break;
    case BOTTOM_LEFT:
      done = scanner->ScanRun(x, y + i, q);
      break;
    default:
      done = scanner->ScanRun(x + a - q, y + i, q);
      break;
    }
    if (!done) {
      return false;
    }
  }
  return true;
}
