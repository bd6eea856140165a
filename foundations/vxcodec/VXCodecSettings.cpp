#include "foundations/vxcodec/VXCodecSettings.h"

#include <algorithm>
#include <atomic>

using namespace velor::vxcodec;

namespace {

const int kDefaultJpegQuality = 75;
const int kJpegFileQuality = 90;
const int kTiffFileCompression = 2;

// Set by a host's thread while a writer thread encodes: each setting is one atomic value (the
// settings are independent, so no lock holds them together).
std::atomic<int> jpegQuality{kDefaultJpegQuality};
std::atomic<int> jpegEncodingMode{0};
std::atomic<int> tiffCompression{1};

} // namespace

namespace velor::vxcodec {

int GetDefaultJpegQuality()
{
  return kDefaultJpegQuality;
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
  jpegQuality = std::clamp(quality, 0, 100);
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
