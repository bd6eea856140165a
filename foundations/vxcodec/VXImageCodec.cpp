/*
 * Gives codecs a default of no thumbnail support, and gives readers two helpers: a neutral
 * description, and a size test to make before allocating.
 */
#include "foundations/vxcodec/VXImageCodec.h"

using namespace velor::vxcodec;

VXImageCodec::~VXImageCodec() = default;

bool VXImageCodec::HasThumbnail(const std::string& /*path*/)
{
  return false;
}

bool VXImageCodec::LoadThumbnail(VXImage* /*image*/, const std::string& /*path*/)
{
  return false;
}

namespace velor::vxcodec {

void ResetImageFileInfo(VXBuffer2DInfo* description)
{
  if (description != nullptr)
    *description = VXBuffer2DInfo(0, 0, 1, 8, true);
}

bool ImageFitsOneBlock(int64_t width, int64_t height, int64_t channels, int64_t sampleBytes)
{
  if (width <= 0 || height <= 0 || channels <= 0 || sampleBytes <= 0)
    return false;
  const int64_t limit = 0xFFFFFFFFll;
  if (width > limit || height > limit)
    return false;
  // Rounds the row up to 32 bytes: 100 one-byte samples take 128.
  const int64_t stride = (width * sampleBytes + 31) & ~int64_t{31};
  if (stride > 0x7FFFFFFFll)
    return false;
  // Dividing the limit by the channels keeps their count out of the product on the left.
  return stride * height <= (limit - 31) / channels;
}

} // namespace velor::vxcodec
