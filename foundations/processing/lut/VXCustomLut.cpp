/*
 * Gives the table generators their default behaviour: the create calls make the target a zeroed
 * table with equal input and output depth, and Compute fails unless a derived class overrides it.
 */
#include "foundations/processing/lut/VXCustomLut.h"

VXCustomLut::VXCustomLut(int32_t type) : type_(type)
{
}

VXCustomLut::~VXCustomLut() = default;

bool VXCustomLut::CreateTable(VXLut* target, const uint32_t* bits, const uint32_t* channels)
{
  if (type_ == 0 || target == nullptr || bits == nullptr || channels == nullptr) {
    return false;
  }
  return target->CreateSquare(*bits, *channels, false);
}

bool VXCustomLut::CreateTableForBuffer(VXLut* target, const VXBuffer2DInfo* buffer)
{
  if (target == nullptr || buffer == nullptr) {
    return false;
  }
  // GetChannelCount is virtual, so a derived class can change the table's channels while the depth
  // still follows the image.
  return target->CreateSquare(buffer->GetBits(), GetChannelCount(buffer), false);
}

bool VXCustomLut::Compute(VXLut*, const VXBuffer2DInfo*)
{
  return false;
}

uint32_t VXCustomLut::GetChannelCount(const VXBuffer2DInfo* buffer)
{
  return buffer != nullptr ? buffer->GetChannels() : 0;
}
