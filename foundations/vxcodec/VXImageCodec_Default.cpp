/*
 * Answers each load, save and info request with false without touching the arguments, so the
 * caller's image, buffer or description stays as it was.
 */
#include "foundations/vxcodec/VXImageCodec_Default.h"

const char* const* VXImageCodec_Default::Extensions() const
{
  // Holds just the terminating null, so a walk over the list ends at once.
  static const char* const kExtensions[] = {nullptr};
  return kExtensions;
}

bool VXImageCodec_Default::Load(VXImage*, const std::string&, VXImageProgressCallback, void*, int)
{
  return false;
}

bool VXImageCodec_Default::Save(VXBuffer2D*, const std::string&, VXImageProgressCallback, void*,
                                int)
{
  return false;
}

bool VXImageCodec_Default::ReadInfo(VXBuffer2DInfo*, const std::string&, int)
{
  return false;
}
