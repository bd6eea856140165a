#pragma once

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/framework/ScratchBuffer.h"

namespace velor::processing {

// A working image whose planes live in a ScratchBuffer: the temporaries of a filter run, which
// would otherwise take fresh memory (and its page faults) on every run. The samples are not
// cleared.
class ScratchImage : public VXBuffer2D
{
public:
  ScratchImage() = default;
  ~ScratchImage() override = default;

  ScratchImage(const ScratchImage&) = delete;
  ScratchImage& operator=(const ScratchImage&) = delete;

  // Takes the description (pixel type, size, channels) and planes for it; false for an empty or
  // oversized description or when the memory cannot be had.
  bool AllocateAs(const VXBuffer2DInfo& description);

private:
  ScratchBuffer memory_;
};

// Gives image the description and planes for it in memory, laid out as ScratchImage lays out
// its own; false (the image without planes) as ScratchImage::AllocateAs.
bool LayOutInScratch(VXBuffer2D& image, ScratchBuffer& memory, const VXBuffer2DInfo& description);

} // namespace velor::processing
