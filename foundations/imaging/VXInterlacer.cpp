#include "foundations/imaging/VXInterlacer.h"

namespace {
// The shifted samples fit 8 bits; a shift larger than bits wraps and counts as not narrow.
bool IsNarrow(const VXBuffer2D& buffer, int32_t shift)
{
  return buffer.GetBits() - static_cast<uint32_t>(shift) <= 8u;
}

template <class Adapter>
std::unique_ptr<Adapter> Made(Adapter* adapter)
{
  return std::unique_ptr<Adapter>(adapter);
}
} // namespace

std::unique_ptr<VXInterlacer> CreateImageInterlacer(const VXBuffer2D& buffer, int32_t shift)
{
  const bool narrow = IsNarrow(buffer, shift);
  switch (buffer.GetContainerBits()) {
  case 8:
    if (narrow) {
      return Made<VXInterlacer>(new (std::nothrow)
                                    VXImageInterlacerTemplate<uint8_t, uint8_t>(buffer, shift));
    }
    return Made<VXInterlacer>(new (std::nothrow)
                                  VXImageInterlacerTemplate<uint8_t, uint16_t>(buffer, shift));
  case 16:
    if (narrow) {
      return Made<VXInterlacer>(new (std::nothrow)
                                    VXImageInterlacerTemplate<uint16_t, uint8_t>(buffer, shift));
    }
    return Made<VXInterlacer>(new (std::nothrow)
                                  VXImageInterlacerTemplate<uint16_t, uint16_t>(buffer, shift));
  default:
    return nullptr;
  }
}

std::unique_ptr<VXDeinterlacer> CreateImageDeinterlacer(const VXBuffer2D& buffer, int32_t shift)
{
  const bool narrow = IsNarrow(buffer, shift);
  switch (buffer.GetContainerBits()) {
  case 8:
    if (narrow) {
      return Made<VXDeinterlacer>(new (std::nothrow)
                                      VXImageDeinterlacerTemplate<uint8_t, uint8_t>(buffer, shift));
    }
    return Made<VXDeinterlacer>(new (std::nothrow)
                                    VXImageDeinterlacerTemplate<uint16_t, uint8_t>(buffer, shift));
  case 16:
    if (narrow) {
      return Made<VXDeinterlacer>(
          new (std::nothrow) VXImageDeinterlacerTemplate<uint8_t, uint16_t>(buffer, shift));
    }
    return Made<VXDeinterlacer>(new (std::nothrow)
                                    VXImageDeinterlacerTemplate<uint16_t, uint16_t>(buffer, shift));
  default:
    return nullptr;
  }
}
