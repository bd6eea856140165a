/*
 * Draws a repeatable greyscale picture of teeth, a jaw or a skull for a given size, depth and
 * seed. MakeRadiograph chooses a drawing routine by kind, which paints attenuation levels onto a
 * Canvas; it then scales the levels to the sample range with noise and stamps the marker last, so
 * that neither shapes nor noise can dim it. MarkerFor decides the marker's place, so a caller can
 * work out where to look for it from the image size.
 */
#include "platform/devices/SyntheticRadiograph.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velor::devices {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Attenuation in 0..1 per pixel, drawn shape by shape (the brightest wins).
class Canvas
{
public:
  Canvas(uint32_t width, uint32_t height) : width_(width), height_(height), level_(width * height)
  {
  }

  // An ellipse centred at (cx, cy) with radii (rx, ry), turned by angle (radians).
  void Ellipse(double cx, double cy, double rx, double ry, double angle, double value)
  {
    // Each offset is turned back by the angle into the ellipse's own axes, where the test is a
    // unit circle. The longer radius bounds the box at any angle.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double reach = std::max(rx, ry);
    ForBox(cx - reach, cy - reach, cx + reach, cy + reach, [&](double x, double y) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double u = (dx * c + dy * s) / rx;
      const double v = (-dx * s + dy * c) / ry;
      return u * u + v * v <= 1.0 ? value : -1.0;
    });
  }

  // An elliptic ring: the band between two ellipses.
  void Ring(double cx, double cy, double rx, double ry, double thickness, double value)
  {
    ForBox(cx - rx - thickness, cy - ry - thickness, cx + rx + thickness, cy + ry + thickness,
           [&](double x, double y) {
             const double u = (x - cx) / rx;
             const double v = (y - cy) / ry;
             const double r = std::sqrt(u * u + v * v);
             // The band is relative to the shorter radius: it is thickness pixels deep along that
             // axis and proportionally deeper along the longer one.
             const double band = thickness / std::min(rx, ry);
             return std::abs(r - 1.0) <= band ? value : -1.0;
           });
  }

  // A tooth: a crown (ellipse) and a root narrowing away from it along the given direction.
  void Tooth(double cx, double cy, double size, double angle, double value)
  {
    Ellipse(cx, cy, size * 0.45, size * 0.55, angle, value);
    const double dx = -std::sin(angle);
    const double dy = std::cos(angle);
    // The direction is (-sin, cos), so angle 0 points down the image and pi points up. The centres
    // advance by about 0.11 of the size while each ellipse reaches 0.2, so the root has no gaps;
    // its half width shrinks from 0.28 to about 0.10 of the size.
    for (int step = 0; step < 12; ++step) {
      const double t = step / 12.0;
      Ellipse(cx + dx * size * (0.5 + t * 1.3), cy + dy * size * (0.5 + t * 1.3),
              size * 0.28 * (1.0 - 0.7 * t), size * 0.2, angle, value * 0.85);
    }
  }

  void Rectangle(uint32_t x, uint32_t y, uint32_t w, uint32_t h, double value)
  {
    for (uint32_t row = y; row < std::min(height_, y + h); ++row)
      for (uint32_t col = x; col < std::min(width_, x + w); ++col)
        level_[row * width_ + col] = value;
  }

  std::vector<double>& Levels() { return level_; }

private:
  template <typename Shade>
  void ForBox(double x0, double y0, double x1, double y1, Shade shade)
  {
    // The clamp comes before the cast because converting a negative double to an unsigned type is
    // undefined; shapes may therefore reach past the edges.
    const auto clampX = [&](double v) {
      return static_cast<uint32_t>(std::clamp(v, 0.0, static_cast<double>(width_)));
    };
    const auto clampY = [&](double v) {
      return static_cast<uint32_t>(std::clamp(v, 0.0, static_cast<double>(height_)));
    };
    // The end is exclusive, hence the + 1: y1 = 10.7 gives 11, so row 10 is still visited.
    for (uint32_t row = clampY(y0); row < clampY(y1 + 1); ++row)
      for (uint32_t col = clampX(x0); col < clampX(x1 + 1); ++col) {
        // Shapes are sampled at pixel centres. A shade returns -1 outside its shape, which the
        // maximum below discards because levels start at 0.
        const double value = shade(col + 0.5, row + 0.5);
        double& level = level_[row * width_ + col];
        level = std::max(level, value);
      }
  }

  uint32_t width_;
  uint32_t height_;
  std::vector<double> level_;
};

void DrawIntraoral(Canvas& canvas, double w, double h)
{
  // The tighter side sets the size: 600 by 800 gives min(133, 250) = 133. The outer teeth tilt so
  // that their roots lean towards the middle one.
  const double size = std::min(w / 4.5, h / 3.2);
  for (int i = 0; i < 3; ++i)
    canvas.Tooth(w * (0.28 + 0.22 * i), h * 0.38, size, (i - 1) * 0.08, 0.75);
  canvas.Ellipse(w * 0.5, h * 0.95, w * 0.6, h * 0.18, 0.0, 0.35); // bone below the roots
}

// The ring's top lies at 0.25h - 0.55h, above the image, which leaves an arch open at the top. The
// teeth are spaced by equal angles, so they crowd together towards both ends.
void DrawPanoramic(Canvas& canvas, double w, double h)
{
  // The mandible as a wide arch, teeth standing along the upper and lower arcs.
  canvas.Ring(w * 0.5, h * 0.25, w * 0.42, h * 0.55, h * 0.05, 0.45);
  const double size = std::min(w / 28.0, h / 6.0);
  for (int i = 0; i < 14; ++i) {
    const double t = -0.5 + i / 13.0;
    const double x = w * 0.5 + std::sin(t * kPi * 0.8) * w * 0.38;
    canvas.Tooth(x, h * 0.42, size, 0.0, 0.8);
    canvas.Tooth(x, h * 0.58, size, kPi, 0.8);
  }
}

void DrawCephalometric(Canvas& canvas, double w, double h)
{
  canvas.Ring(w * 0.55, h * 0.42, w * 0.34, h * 0.36, std::min(w, h) * 0.025, 0.7);
  canvas.Ellipse(w * 0.55, h * 0.42, w * 0.32, h * 0.34, 0.0, 0.2);
  canvas.Ellipse(w * 0.35, h * 0.78, w * 0.16, h * 0.08, -0.3, 0.55); // jaw
  const double size = std::min(w, h) / 30.0;
  for (int i = 0; i < 4; ++i)
    canvas.Tooth(w * (0.24 + 0.035 * i), h * 0.72, size, 0.2, 0.8);
}

} // namespace

// A 600 by 800 image gives margin 24, side 60 and bar 120. On tiny images the minimums can push
// the bar past the edge, so whoever draws it must clip.
MarkerGeometry MarkerFor(uint32_t width, uint32_t height)
{
  const uint32_t small = std::min(width, height);
  const uint32_t margin = std::max<uint32_t>(2, small / 25);
  const uint32_t side = std::max<uint32_t>(4, small / 10);
  return MarkerGeometry{margin, side, side * 2};
}

std::vector<uint16_t> MakeRadiograph(const RadiographShape& shape)
{
  const uint32_t w = shape.width;
  const uint32_t h = shape.height;
  // The clamp keeps the shift valid and top at 1 or more; 12 bits give 4095.
  const uint32_t bits = std::clamp<uint32_t>(shape.bits, 1, 16);
  const double top = static_cast<double>((1u << bits) - 1);
  if (w == 0 || h == 0)
    return {};

  Canvas canvas(w, h);
  switch (shape.kind) {
  case RadiographKind::Intraoral:
    DrawIntraoral(canvas, w, h);
    break;
  case RadiographKind::Panoramic:
    DrawPanoramic(canvas, w, h);
    break;
  case RadiographKind::Cephalometric:
    DrawCephalometric(canvas, w, h);
    break;
  }

  // Noise from a small generator of our own, so every run and machine draws the same image.
  uint32_t state = shape.seed * 2654435761u + 1;
  // An xorshift step: a state of 0 would stay 0 for good, so the seed's product gets + 1, which
  // makes seed 0 start from 1. One value is drawn per pixel in row order, so an extra draw would
  // change all the noise after it.
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 0xFFFF) / 65535.0;
  };
  std::vector<uint16_t> samples(static_cast<size_t>(w) * h);
  const auto& levels = canvas.Levels();
  for (size_t i = 0; i < samples.size(); ++i) {
    // Plate background about 8 %, shapes up to 80 %, noise of a few per cent.
    const double level = 0.08 + 0.72 * levels[i] + (next() - 0.5) * 0.04;
    // The cap of 0.85 keeps the picture under the marker: at 12 bits at most 3481 against 4095.
    samples[i] = static_cast<uint16_t>(std::lround(std::clamp(level, 0.0, 0.85) * top));
  }

  const MarkerGeometry marker = MarkerFor(w, h);
  const uint16_t full = static_cast<uint16_t>(top);
  for (uint32_t row = marker.margin; row < std::min(h, marker.margin + marker.side); ++row) {
    // For 600 by 800, rows 24 to 53 run over columns 24 to 203 (square and bar), and rows 54 to 83
    // stop at column 83.
    const uint32_t length =
        row < marker.margin + marker.side / 2 ? marker.side + marker.barLength : marker.side;
    for (uint32_t col = marker.margin; col < std::min(w, marker.margin + length); ++col)
      samples[static_cast<size_t>(row) * w + col] = full;
  }
  return samples;
}

// Case is ignored, but the whole word must match; on false, kind keeps its earlier value.
bool ParseRadiographKind(const std::string& text, RadiographKind& kind)
{
  std::string word;
  for (char c : text)
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "intraoral" || word == "io" || word == "intra") {
    kind = RadiographKind::Intraoral;
    return true;
  }
  if (word == "panoramic" || word == "pan" || word == "pano") {
    kind = RadiographKind::Panoramic;
    return true;
  }
  if (word == "cephalometric" || word == "ceph") {
    kind = RadiographKind::Cephalometric;
    return true;
  }
  return false;
}

} // namespace velor::devices
