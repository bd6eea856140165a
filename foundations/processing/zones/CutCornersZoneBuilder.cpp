/*
 * Computes a histogram of an image region without the triangles cut off the whole image's four
 * corners. HistogramWithCutCorners clips the region, takes a view on it, has the builder turn the
 * corner legs into triangles in region coordinates, and passes both to HistogramExcludingZones,
 * which counts the full view and then subtracts each triangle. The zone list points at the
 * builder's own triangle members, so it is valid only while the builder lives, and the next Build
 * changes it.
 */
#include "foundations/processing/zones/CutCornersZoneBuilder.h"

#include <algorithm>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/zones/VXZoneScannerExcludeHistogram.h"

using namespace velor::processing;

namespace {

// The legs of the triangle that the line through the corner's two leg ends cuts off a region
// lying dx and dy away from that image corner, to the nearest pixel.
void CornerZoneSize(const CornerLegs& legs, int64_t dx, int64_t dy, int32_t& width, int32_t& height)
{
  // At distance dy from the corner the line lies lx * (ly - dy) / ly along x, and dx of that falls
  // before the region; half the divisor is added to round. Legs 100 and 50 with dx 20 and dy 10
  // give a width of (4000 + 25 - 1000) / 50 = 60 and a height of (4000 + 50 - 1000) / 100 = 30. A
  // result of 0 or less means that no triangle is left in the region.
  const int64_t lx = legs.x;
  const int64_t ly = legs.y;
  width = static_cast<int32_t>((lx * (ly - dy) + ly / 2 - ly * dx) / ly);
  height = static_cast<int32_t>((ly * (lx - dx) + lx / 2 - lx * dy) / lx);
}

} // namespace

CutCornersZoneBuilder::CutCornersZoneBuilder(const VXBuffer2D* buffer)
{
  if (buffer != nullptr) {
    imageWidth_ = buffer->GetWidth();
    imageHeight_ = buffer->GetHeight();
  }
}

CutCornersZoneBuilder::~CutCornersZoneBuilder() = default;

const VXZoneRectTriangle& CutCornersZoneBuilder::GetTriangle(int32_t corner) const
{
  switch (corner) {
  case VXZoneRectTriangle::TOP_RIGHT:
    return topRight_;
  case VXZoneRectTriangle::BOTTOM_LEFT:
    return bottomLeft_;
  case VXZoneRectTriangle::BOTTOM_RIGHT:
    return bottomRight_;
  default:
    return topLeft_;
  }
}

int32_t CutCornersZoneBuilder::Build(const VXRect& roi, const CornerLegs& topLeft,
                                     const CornerLegs& topRight, const CornerLegs& bottomLeft,
                                     const CornerLegs& bottomRight)
{
  zones_.clear();
  const int64_t x0 = roi.x;
  const int64_t y0 = roi.y;
  const int64_t w = roi.width;
  const int64_t h = roi.height;
  // Gaps between the region's far edges and the image's, which let the right and bottom corners
  // share the top-left formula: image width 1000, x 700 and width 200 give 100.
  const int64_t xr = imageWidth_ - w - x0;
  const int64_t yb = imageHeight_ - y0 - h;

  struct Corner
  {
    const CornerLegs& legs;
    int64_t dx;
    int64_t dy;
    bool right;
    bool bottom;
    VXZoneRectTriangle& zone;
  };
  Corner corners[] = {
      {topLeft, x0, y0, false, false, topLeft_},
      {topRight, xr, y0, true, false, topRight_},
      {bottomLeft, x0, yb, false, true, bottomLeft_},
      {bottomRight, xr, yb, true, true, bottomRight_},
  };
  for (Corner& corner : corners) {
    // This also keeps zero divisors out of CornerZoneSize.
    if (corner.legs.x <= 0 || corner.legs.y <= 0) {
      continue;
    }
    int32_t width = 0;
    int32_t height = 0;
    CornerZoneSize(corner.legs, corner.dx, corner.dy, width, height);
    // The right corners stop one column short of the region's right edge, the bottom ones one
    // row short of its bottom edge.
    corner.zone.x = corner.right ? static_cast<int32_t>(w - width - 1) : 0;
    corner.zone.y = corner.bottom ? static_cast<int32_t>(h - height - 1) : 0;
    corner.zone.width = std::max(width, 0);
    corner.zone.height = std::max(height, 0);
    if (width > 0 && height > 0) {
      zones_.push_back(&corner.zone);
    }
  }
  return static_cast<int32_t>(zones_.size());
}

namespace velor::processing {

bool IsEmpty(const VXRect& rect)
{
  return rect.width <= 0 || rect.height <= 0;
}

VXRect RectOfBuffer(const VXBuffer2D& buffer)
{
  return VXRect(0, 0, std::max(buffer.GetWidth(), 0), std::max(buffer.GetHeight(), 0));
}

VXRect ClampedRect(const VXRect& rect)
{
  return VXRect(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
}

bool GetRoiView(const VXRect& roi, const VXBuffer2D* buffer, VXBuffer2D* view, uint32_t xStep,
                uint32_t yStep)
{
  if (buffer == nullptr || view == nullptr) {
    return false;
  }
  VXRect rect = ClampedRect(roi);
  // A step of 0 counts as 1. Clipping comes after aligning, so an edge that alignment moves cannot
  // end up outside the buffer.
  rect.AlignTo(std::max(xStep, 1u), std::max(yStep, 1u));
  if (!rect.Intersect(RectOfBuffer(*buffer)) || IsEmpty(rect)) {
    return false;
  }
  return buffer->GetSubBuffer(*view, rect);
}

bool HistogramExcludingZones(BufferTools* tools, const VXBuffer2D* roiBuffer,
                             VXHistogram* histogram, const VXZoneList* zones)
{
  if (!ComputeHistogram(tools, roiBuffer, histogram)) {
    return false;
  }
  if (zones == nullptr || zones->empty()) {
    return true;
  }
  // Zones should not overlap, as a pixel in two of them is subtracted twice. A failure part way
  // leaves the earlier zones already taken out.
  VXZoneScannerExcludeHistogram scanner(roiBuffer, histogram);
  for (VXZone* zone : *zones) {
    if (zone == nullptr || !zone->Scan(&scanner)) {
      return false;
    }
  }
  return true;
}

bool HistogramWithCutCorners(BufferTools* tools, const VXBuffer2D* buffer,
                             const CornerLegs& topLeft, const CornerLegs& topRight,
                             const CornerLegs& bottomLeft, const CornerLegs& bottomRight,
                             const VXRect& roi, VXHistogram* histogram)
{
  if (tools == nullptr || buffer == nullptr || histogram == nullptr || !buffer->IsValid() ||
      !histogram->IsValid()) {
    return false;
  }
  VXRect region = RectOfBuffer(*buffer);
  if (!IsEmpty(roi)) {
    region.Intersect(ClampedRect(roi));
  }
  VXBuffer2D view;
  if (!GetRoiView(region, buffer, &view, 1, 1)) {
    return false;
  }
  // The builder needs the whole buffer because the legs start at the image's corners, while the
  // scan runs on the view; both use the same region, so zone coordinates match the view's pixels.
  CutCornersZoneBuilder builder(buffer);
  builder.Build(region, topLeft, topRight, bottomLeft, bottomRight);
  return HistogramExcludingZones(tools, &view, histogram, &builder.GetZones());
}

} // namespace velor::processing
