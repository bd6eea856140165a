#include "foundations/imaging/VXInterlacer.h"

namespace {
// The shifted samples fit 8 bits; a shift larger than bits wraps and counts as not narrow.
bool IsNarrow(const VXBuffer2D& buffer, int32_t shift)
{
  return buffer.GetBits() - static_cast<uint32_t>(shift) <= 8u;
}

// Both adapters named by (plane type, interleaved type), whatever their own argument order.
template <class Plane, class Line>
using ImageInterlacer = VXImageInterlacerTemplate<Plane, Line>;
template <class Plane, class Line>
using ImageDeinterlacer = VXImageDeinterlacerTemplate<Line, Plane>;

template <class Base, template <class, class> class Adapter, class Plane>
std::unique_ptr<Base> MakeFor(const VXBuffer2D& buffer, int32_t shift)
{
  if (IsNarrow(buffer, shift)) {
    return std::unique_ptr<Base>(new (std::nothrow) Adapter<Plane, uint8_t>(buffer, shift));
  }
  return std::unique_ptr<Base>(new (std::nothrow) Adapter<Plane, uint16_t>(buffer, shift));
}

// The plane type follows the buffer's container; 32-bit and other containers have no adapter.
template <class Base, template <class, class> class Adapter>
std::unique_ptr<Base> Make(const VXBuffer2D& buffer, int32_t shift)
{
  switch (buffer.GetContainerBits()) {
  case 8:
    return MakeFor<Base, Adapter, uint8_t>(buffer, shift);
  case 16:
    return MakeFor<Base, Adapter, uint16_t>(buffer, shift);
  default:
    return nullptr;
  }
}
} // namespace

namespace velor::imaging {

std::unique_ptr<VXInterlacer> CreateImageInterlacer(const VXBuffer2D& buffer, int32_t shift)
{
  return Make<VXInterlacer, ImageInterlacer>(buffer, shift);
}

std::unique_ptr<VXDeinterlacer> CreateImageDeinterlacer(const VXBuffer2D& buffer, int32_t shift)
{
  return Make<VXDeinterlacer, ImageDeinterlacer>(buffer, shift);
}

} // namespace velor::imaging
