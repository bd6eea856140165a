#pragma once

#include <cstdint>

#include "foundations/imaging/VXRect.h"

// Receives the horizontal runs of pixels that make up a zone.
class VXLineScanner
{
public:
  virtual ~VXLineScanner() = default;
  virtual bool ScanRun(int32_t x, int32_t y, int32_t length) = 0;
};

// A region of an image that can hand its pixels to a scanner, run by run.
class VXZone
{
public:
  virtual ~VXZone();
  virtual bool Scan(VXLineScanner* scanner);
};

class VXZoneRect : public VXZone, public VXRect
{
public:
  VXZoneRect() = default;
  VXZoneRect(int32_t x, int32_t y, int32_t width, int32_t height);
  ~VXZoneRect() override;
};

// The right triangle inside its bounding box whose right angle lies at one corner of the box.
class VXZoneRectTriangle : public VXZoneRect
{
public:
  enum Corner : int32_t
  {
    TOP_LEFT = 1,
    TOP_RIGHT = 2,
    BOTTOM_LEFT = 3,
    BOTTOM_RIGHT = 4,
  };

  explicit VXZoneRectTriangle(int32_t corner);
  ~VXZoneRectTriangle() override;

  bool Scan(VXLineScanner* scanner) override;
  int32_t GetCorner() const { return corner_; }

protected:
  int32_t corner_ = 0;
};

class VXZoneTopLeftRectTriangle : public VXZoneRectTriangle
{
public:
  VXZoneTopLeftRectTriangle() : VXZoneRectTriangle(TOP_LEFT) {}
};

class VXZoneTopRightRectTriangle : public VXZoneRectTriangle
{
public:
  VXZoneTopRightRectTriangle() : VXZoneRectTriangle(TOP_RIGHT) {}
};

class VXZoneBottomLeftRectTriangle : public VXZoneRectTriangle
{
public:
  VXZoneBottomLeftRectTriangle() : VXZoneRectTriangle(BOTTOM_LEFT) {}
};

class VXZoneBottomRightRectTriangle : public VXZoneRectTriangle
{
public:
  VXZoneBottomRightRectTriangle() : VXZoneRectTriangle(BOTTOM_RIGHT) {}
};
