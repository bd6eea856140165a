#pragma once

#include <cstdint>

// A rectangle in samples and rows.
struct VXRect
{
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  VXRect() = default;
  VXRect(int32_t x, int32_t y, int32_t width, int32_t height)
      : x(x), y(y), width(width), height(height)
  {
  }

  // Stores the position, and the sizes with negative values as 0.
  VXRect& Set(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
  {
    x = newX;
    y = newY;
    width = newWidth < 0 ? 0 : newWidth;
    height = newHeight < 0 ? 0 : newHeight;
    return *this;
  }
  // Widens the rectangle outward to the step grid (steps at least 1); true when both sizes stay
  // positive.
  bool AlignTo(uint32_t xStep, uint32_t yStep);
  // Clips to other; an empty result becomes (0, 0, 0, 0) and false.
  bool Intersect(VXRect other);
};
