#pragma once

#include <cstdint>
#include <vector>

#include "foundations/imaging/VXRect.h"
#include "foundations/processing/zones/VXZone.h"

class BufferTools;
class VXBuffer2D;
class VXHistogram;

// The legs of one cut corner, measured from that corner of the whole image along x and along y.
// A corner with a leg of 0 or less is not cut.
struct CornerLegs
{
  int32_t x = 0;
  int32_t y = 0;
};

using VXZoneList = std::vector<VXZone*>;

// Computes, for a region of interest, the triangles of the image's cut corners that fall inside
// it, as zones in region coordinates.
class CutCornersZoneBuilder
{
public:
  explicit CutCornersZoneBuilder(const VXBuffer2D* buffer);
  virtual ~CutCornersZoneBuilder();

  CutCornersZoneBuilder(const CutCornersZoneBuilder&) = delete;
  CutCornersZoneBuilder& operator=(const CutCornersZoneBuilder&) = delete;

  // The number of zones in the list (0 to 4).
  int32_t Build(const VXRect& roi, const CornerLegs& topLeft, const CornerLegs& topRight,
                const CornerLegs& bottomLeft, const CornerLegs& bottomRight);

  const VXZoneList& GetZones() const { return zones_; }
  const VXZoneRectTriangle& GetTriangle(int32_t corner) const;

private:
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  VXZoneList zones_;
  VXZoneTopLeftRectTriangle topLeft_;
  VXZoneTopRightRectTriangle topRight_;
  VXZoneBottomLeftRectTriangle bottomLeft_;
  VXZoneBottomRightRectTriangle bottomRight_;
};

namespace velor::processing {

bool IsEmpty(const VXRect& rect);
// (0, 0, width, height) of a buffer, negative sizes as 0.
VXRect RectOfBuffer(const VXBuffer2D& buffer);
// A copy with negative sizes as 0.
VXRect ClampedRect(const VXRect& rect);
// A view on the rectangle aligned to the steps and clipped to the buffer; false when empty.
bool GetRoiView(const VXRect& roi, const VXBuffer2D* buffer, VXBuffer2D* view, uint32_t xStep,
                uint32_t yStep);

// The histogram of the region buffer with the samples of every zone taken out again.
bool HistogramExcludingZones(BufferTools* tools, const VXBuffer2D* roiBuffer,
                             VXHistogram* histogram, const VXZoneList* zones);
// The histogram of the region of interest (the whole buffer when it is empty) without the
// image's four cut corners. The histogram must already be created for the buffer.
bool HistogramWithCutCorners(BufferTools* tools, const VXBuffer2D* buffer,
                             const CornerLegs& topLeft, const CornerLegs& topRight,
                             const CornerLegs& bottomLeft, const CornerLegs& bottomRight,
                             const VXRect& roi, VXHistogram* histogram);

} // namespace velor::processing
