#pragma once

#include <list>
#include <memory>

#include "foundations/imaging/VXImage.h"

// One acquired, enhanced image waiting for transfer, with the size of one pixel in millimetres.
struct PendingImage
{
  std::unique_ptr<VXImage> image;
  float pixelSpacing = 0.25f;
};

// Kept in acquisition order; transfers always take the front entry.
using PendingImageList = std::list<PendingImage>;
