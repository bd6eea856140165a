/*
 * Renders short model names as 8-bit masks from a built-in dot font and paints such a mask into a
 * corner of an image. LoadCaption sizes and clears the bitmap, then draws the text glyph by glyph;
 * StampCaption takes any mask of that kind and blends it through a view onto the image's own
 * samples. The two share no state, so one loaded caption can be stamped into several images.
 */
#include "twain/imageprocessing/CaptionBitmaps.h"

#include <array>
#include <cstring>
#include <string_view>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/framework/FilterBufferOperations.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::twain {

namespace {

// A 5 x 7 font for the characters of the captions, one byte per row, bit 4 the left column.
struct Glyph
{
  char c;
  std::array<uint8_t, 7> rows;
};

constexpr std::array<Glyph, 18> kFont = {{
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
}};

constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 7;
constexpr int32_t kScale = 2;
constexpr int32_t kBorder = 2; // blank pixels around the text, in caption pixels

// The model designation of each caption group.
constexpr std::array<std::string_view, kCaptionGroupCount> kCaptionTexts = {
    "VELOR CEPH 1", "VELOR CEPH 3", "VELOR PANO 1", "VELOR PANO 2", "VELOR IO 6",
    "VELOR IO 6 L", "VELOR IO 7",   "VELOR IO 7 L", "VELOR CR"};

// A character the font lacks is drawn as the first entry, so the blank has to stay at the front of
// kFont.
const Glyph& FindGlyph(char c)
{
  for (const Glyph& glyph : kFont) {
    if (glyph.c == c)
      return glyph;
  }
  return kFont[0];
}

// Writes only the set dots, each as a 2 x 2 block of 255, and checks no bounds: the caller must
// have sized and cleared the bitmap. In row 6 of 'L', 0x1F sets all five columns, which gives ten
// pixels.
void DrawGlyph(VXImage& caption, const Glyph& glyph, int32_t left)
{
  for (int32_t row = 0; row < kGlyphHeight; ++row) {
    for (int32_t column = 0; column < kGlyphWidth; ++column) {
      if ((glyph.rows[static_cast<size_t>(row)] & (0x10 >> column)) == 0)
        continue;
      for (int32_t dy = 0; dy < kScale; ++dy) {
        uint8_t* line = caption.GetPlanePtr(0) +
                        static_cast<ptrdiff_t>(kBorder + row * kScale + dy) * caption.GetStride();
        std::memset(line + left + column * kScale, 255, kScale);
      }
    }
  }
}

} // namespace

bool LoadCaption(CaptionGroup group, VXImage& caption)
{
  const int32_t index = static_cast<int32_t>(group);
  // CaptionGroup::None is -1 and is turned away here, before the value becomes an unsigned index.
  if (index < 0 || index >= kCaptionGroupCount)
    return false;
  const std::string_view text = kCaptionTexts[static_cast<size_t>(index)];
  const int32_t advance = (kGlyphWidth + 1) * kScale;
  // The last glyph needs no gap after it, hence the subtraction. "VELOR CR" has 8 characters at 12
  // pixels each: 4 + 96 - 2 = 98 wide, and 4 + 14 = 18 high.
  const int32_t width = 2 * kBorder + static_cast<int32_t>(text.size()) * advance - kScale;
  const int32_t height = 2 * kBorder + kGlyphHeight * kScale;
  if (!caption.Allocate(width, height, 1, 8, 0) || !caption.Zero())
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    DrawGlyph(caption, FindGlyph(text[i]), kBorder + static_cast<int32_t>(i) * advance);
  return true;
}

bool StampCaption(BufferTools* tools, VXBuffer2D& image, const VXBuffer2D& caption,
                  CaptionCorner corner)
{
  const int32_t width = caption.GetWidth();
  const int32_t height = caption.GetHeight();
  // The extra 1 is the free margin: a caption 98 wide in an image 108 wide starts at x = 9 and
  // ends at 106, leaving column 107 untouched.
  const int32_t right = image.GetWidth() - width - 1;
  const int32_t bottom = image.GetHeight() - height - 1;
  // An image one pixel larger than the caption takes it at x = 0 (or y = 0); a smaller one
  // cannot hold caption and margin and is left as it is.
  if (right < 0 || bottom < 0)
    return true;
  const bool left = corner == CaptionCorner::TopLeft || corner == CaptionCorner::BottomLeft;
  const bool top = corner == CaptionCorner::TopLeft || corner == CaptionCorner::TopRight;
  VXBuffer2D view;
  if (!image.GetSubBuffer(view, left ? 1 : right, top ? 1 : bottom, width, height))
    return false;
  int32_t ink = static_cast<int32_t>(image.GetMaxValue(false));
  // The mean has to be taken before the blend, which overwrites the same samples. If it cannot be
  // computed, the ink stays at the maximum. With 16 bits the limit is 65535 / 2 = 32767, so a mean
  // of exactly 32767 still gets bright ink.
  float mean = 0.0f;
  if (GetPlaneMean(tools, &view, &mean, 0) && mean > static_cast<float>(ink / 2))
    ink = 0;
  const int32_t shift = 0;
  return BlendBufferWithMask(tools, ink, shift, &view, &caption, &view);
}

} // namespace velor::twain
