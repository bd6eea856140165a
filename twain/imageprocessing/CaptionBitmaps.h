#pragma once

#include <cstdint>

#include "twain/imageprocessing/ModalityFilterTable.h"

class BufferTools;
class VXBuffer2D;
class VXImage;

// The model captions stamped into acquired images: one 8-bit, one-plane bitmap per caption
// group whose samples are 0 or 255.
namespace velor::twain {

enum class CaptionCorner : int32_t
{
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// The caption of a group in a new image; false for CaptionGroup::None or no memory.
bool LoadCaption(CaptionGroup group, VXImage& caption);

// Paints the caption one pixel inside the corner: where it is 255 the image takes the largest
// sample value, or 0 when the region under it is brighter than half of that. An image too small
// for the caption and its margin is left as it is (true).
bool StampCaption(BufferTools* tools, VXBuffer2D& image, const VXBuffer2D& caption,
                  CaptionCorner corner);

} // namespace velor::twain
