/*
 * Keeps width and height beside the pixel type; assignment copies the five description fields one
 * by one, and the row size follows from them.
 */
#include "foundations/imaging/VXBuffer2DInfo.h"

VXBuffer2DInfo::VXBuffer2DInfo(int32_t width, int32_t height, uint32_t channels, uint32_t bits,
                               bool isUnsigned)
    : VXBufferInfo(channels, bits, isUnsigned), width_(width), height_(height)
{
}

VXBuffer2DInfo::~VXBuffer2DInfo() = default;

VXBuffer2DInfo& VXBuffer2DInfo::operator=(const VXBuffer2DInfo& other)
{
  channels_ = other.channels_;
  bits_ = other.bits_;
  unsigned_ = other.unsigned_;
  width_ = other.width_;
  height_ = other.height_;
  return *this;
}

int32_t VXBuffer2DInfo::GetRowBytes() const
{
  // Width 100 in a 16-bit container gives 200 bytes.
  return width_ * static_cast<int32_t>(GetContainerBits() / 8);
}
