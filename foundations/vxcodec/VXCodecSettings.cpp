#include "foundations/vxcodec/VXCodecSettings.h"

using namespace velor::vxcodec;

namespace {

const int kJpegFileQuality = 90;
const int kTiffFileCompression = 2;

int jpegQuality = GetDefaultJpegQuality();
int jpegEncodingMode = 0;
int tiffCompression = 1;

} // namespace

namespace velor::vxcodec {

int GetDefaultJpegQuality()
{
  return 75;
}

int GetJpegFileQuality()
{
  return kJpegFileQuality;
}

int GetTiffFileCompression()
{
  return kTiffFileCompression;
}

int GetJpegQuality()
{
  return jpegQuality;
}

void SetJpegQuality(int quality)
{
  if (quality < 0)
    quality = 0;
  if (quality > 100)
    quality = 100;
  jpegQuality = quality;
}

int GetJpegEncodingMode()
{
  return jpegEncodingMode;
}

void SetJpegEncodingMode(const int* mode)
{
  if (mode != nullptr)
    jpegEncodingMode = *mode;
}

int GetTiffCompression()
{
  return tiffCompression;
}

void SetTiffCompression(const int* compression)
{
  if (compression != nullptr)
    tiffCompression = *compression;
}

} // namespace velor::vxcodec
