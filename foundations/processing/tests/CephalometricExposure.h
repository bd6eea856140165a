/*
 * Fills a single-plane test image with a textured bright ellipse on a darker surround, as
 * fractions of the bit depth's maximum, optionally dimmed to a quarter.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "foundations/processing/tests/TestImages.h"

namespace testimages {

// A skull-like cephalometric exposure; bright puts most samples high.
inline std::unique_ptr<VXImage> CephExposure(int32_t w, int32_t h, uint32_t bits, bool bright)
{
  auto image = Make(w, h, 1, bits);
  const double top = static_cast<double>((1u << bits) - 1);
  FillWith(*image, [&](uint32_t, int32_t x, int32_t y) {
    const double dx = (x - w / 2) / (0.4 * w);
    const double dy = (y - h / 2) / (0.45 * h);
    const double r = dx * dx + dy * dy;
    double v = r < 1.0 ? 0.5 + 0.35 * (1.0 - r) + ((x / 6 + y / 9) % 3) * 0.04 : 0.2;
    v = bright ? v : v * 0.25;
    // The added 0..6 breaks up even areas; min keeps the sum within the depth's maximum.
    return static_cast<uint32_t>(std::min(top, v * top + ((x * 31 + y * 17) % 7)));
  });
  return image;
}

} // namespace testimages
