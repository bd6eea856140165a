#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Synthetic radiographs for the simulated scanners: teeth, a jaw or a skull drawn as bright
// (attenuating) shapes on a dark plate with noise, and an orientation marker in the top-left
// corner: a solid square with a bar running right from its top half. The marker is at full
// scale, so a reader finds it as the brightest block and tells every flip and turn from it.
namespace velor::devices {

enum class RadiographKind
{
  Intraoral,
  Panoramic,
  Cephalometric,
};

struct RadiographShape
{
  RadiographKind kind = RadiographKind::Intraoral;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits = 12; // 1 to 16
  uint32_t seed = 1;
};

// Geometry of the marker for an image of the given size: its square's corner and side, and the
// bar's length (the bar is half the side high and starts at the square's right edge).
struct MarkerGeometry
{
  uint32_t margin;
  uint32_t side;
  uint32_t barLength;
};
MarkerGeometry MarkerFor(uint32_t width, uint32_t height);

// Row by row, top to bottom, one sample per pixel, each below 2^bits.
std::vector<uint16_t> MakeRadiograph(const RadiographShape& shape);

// The kind from a word of a scenario ("intraoral", "panoramic", "cephalometric"; "io", "pan",
// "ceph" also); false for anything else.
bool ParseRadiographKind(const std::string& text, RadiographKind& kind);

} // namespace velor::devices
