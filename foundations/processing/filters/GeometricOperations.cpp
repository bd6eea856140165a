/*
 * Checks the shape and sample format of two buffers, then runs a rotation or a separable
 * convolution plane by plane. ForEachPlane calls each lambda with a sample value whose type
 * selects the 8-bit or the 16-bit path. Both functions return false on a rejected argument before
 * a plane is written.
 */
#include "foundations/processing/filters/GeometricOperations.h"

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"
#include "foundations/processing/framework/PlaneLoop.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::processing {

bool RotateBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t code)
{
  if (tools == nullptr || source == nullptr || destination == nullptr) {
    return false;
  }
  const bool quarter = code == 1 || code == 3;
  if (quarter && source == destination) {
    return false;
  }
  if (destination->GetChannels() < source->GetChannels() ||
      destination->GetBits() != source->GetBits()) {
    return false;
  }
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  if (w <= 0 || h <= 0) {
    return false;
  }
  // A quarter turn swaps the sides: a 300 x 200 source needs a destination at least 200 wide and
  // 300 high. A larger destination is accepted, since both strides are passed on.
  const bool fits = quarter ? destination->GetHeight() >= w && destination->GetWidth() >= h
                            : destination->GetWidth() >= w && destination->GetHeight() >= h;
  if (!fits) {
    return false;
  }
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  return ForEachPlane(source->GetChannels(), source->GetContainerBits(), [&](uint32_t p, auto s) {
    using T = decltype(s);
    const T* from = source->GetPlaneAs<const T>(p);
    T* to = destination->GetPlaneAs<T>(p);
    if constexpr (sizeof(T) == 1) {
      return tools->Rotate8u(from, to, w, h, code, ss, ds);
    } else {
      return tools->Rotate16u(from, to, w, h, code, ss, ds);
    }
  });
}

bool ConvolveSeparable(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                       VXBuffer2D* work, const VXConvolutionKernel* kernel)
{
  if (source == nullptr || destination == nullptr || !source->FitsInto(*destination)) {
    return false;
  }
  // Taken in 64 bits so that large sides cannot overflow; the separate width test rejects two
  // negative sides, whose product is positive.
  const int64_t area = static_cast<int64_t>(source->GetWidth()) * source->GetHeight();
  if (area <= 0 || source->GetWidth() <= 0) {
    return false;
  }
  if ((kernel != nullptr && !kernel->IsValid()) || tools == nullptr) {
    return false;
  }
  // The copy comes before the work buffer check, so a null work is accepted when there is nothing
  // to convolve.
  if (kernel == nullptr || kernel->IsIdentity()) {
    return CopyBuffer(tools, source, destination, false);
  }
  // Only the area is compared, because the work plane is packed: a 50 x 100 work serves a 100 x 50
  // source. Its plane 0 is reused for every channel.
  if (work == nullptr || work->GetPlanePtr(0) == nullptr ||
      static_cast<int64_t>(work->GetWidth()) * work->GetHeight() < area ||
      work->GetContainerBits() != source->GetContainerBits()) {
    return false;
  }
  // For a kernel stored as a single row or column the product is its tap count: 5 x 1 gives 5.
  const int32_t count = kernel->GetWidth() * kernel->GetHeight();
  const auto divisor = static_cast<uint32_t>(kernel->GetDivisor());
  return ForEachPlane(source->GetChannels(), source->GetContainerBits(), [&](uint32_t c, auto s) {
    using T = decltype(s);
    return SeparableConvolve(source->GetPlaneAs<const T>(c), destination->GetPlaneAs<T>(c),
                             work->GetPlaneAs<T>(0), source->GetWidth(), source->GetHeight(),
                             kernel->GetTaps(), count, divisor, source->GetStride(),
                             destination->GetStride(), true);
  });
}

} // namespace velor::processing
