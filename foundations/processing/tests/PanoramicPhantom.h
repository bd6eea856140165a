#pragma once

// A synthetic panoramic radiograph: air above and below, soft tissue, the two spine shadows at
// the sides, the jaw bone as a curved band and two rows of teeth with darker pulp, plus noise.
// Brighter is denser. Used by the filter tests and the filter benchmark.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "foundations/imaging/VXBuffer2D.h"

namespace testimages {

// Fills every plane with the phantom at the image's depth; `noise` is the standard deviation of
// the added noise as a share of the full scale.
inline void FillPanoramicPhantom(VXBuffer2D& image, double noise = 0.008, uint32_t seed = 7)
{
  const int32_t w = image.GetWidth();
  const int32_t h = image.GetHeight();
  const double top = static_cast<double>((uint32_t{1} << image.GetBits()) - 1);
  std::mt19937 random(seed);
  std::normal_distribution<double> spread(0.0, noise > 0.0 ? noise : 1.0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const double u = (static_cast<double>(x) + 0.5) / w; // 0..1 across
      const double v = (static_cast<double>(y) + 0.5) / h; // 0..1 down
      double level = 0.06 + 0.03 * u;                      // air
      const double du = (u - 0.5) / 0.48;
      const double dv = (v - 0.5) / 0.42;
      if (du * du + dv * dv < 1.0) {
        level = 0.30 + 0.05 * (1.0 - dv * dv); // soft tissue
      }
      if (u < 0.1 || u > 0.9) {
        if (v > 0.2 && v < 0.85) {
          level += 0.15; // spine shadows
        }
      }
      // The jaw: a band around the parabola v = 0.35 + 0.35 (2u - 1)^2, upside down.
      const double arch = 0.72 - 0.3 * (2.0 * u - 1.0) * (2.0 * u - 1.0);
      const double fromArch = v - arch;
      if (std::abs(fromArch) < 0.06 && u > 0.12 && u < 0.88) {
        level += 0.25;
      }
      // Two rows of teeth across the middle, with pulp.
      if (u > 0.2 && u < 0.8) {
        const double slot = std::fmod((u - 0.2) * 32.0, 1.0);
        const bool upper = v > 0.30 && v < 0.48;
        const bool lower = v > 0.52 && v < 0.68;
        if ((upper || lower) && slot > 0.12 && slot < 0.88) {
          level = 0.82;
          if (slot > 0.44 && slot < 0.56) {
            level = 0.55;
          }
        }
      }
      if (noise > 0.0) {
        level += spread(random);
      }
      const double value = std::clamp(level, 0.0, 1.0) * top;
      for (uint32_t p = 0; p < image.GetChannels(); ++p) {
        uint8_t* row = image.GetPlanePtr(p) + static_cast<ptrdiff_t>(y) * image.GetStride();
        if (image.GetContainerBits() == 8) {
          row[x] = static_cast<uint8_t>(value + 0.5);
        } else {
          reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value + 0.5);
        }
      }
    }
  }
}

} // namespace testimages
