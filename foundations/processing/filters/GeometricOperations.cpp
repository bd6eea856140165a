#include "foundations/processing/filters/GeometricOperations.h"

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/filters/VXConvolutionKernel.h"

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
  const bool fits = quarter ? destination->GetHeight() >= w && destination->GetWidth() >= h
                            : destination->GetWidth() >= w && destination->GetHeight() >= h;
  if (!fits) {
    return false;
  }
  const int32_t ss = source->GetStride();
  const int32_t ds = destination->GetStride();
  for (uint32_t p = 0; p < source->GetChannels(); ++p) {
    bool done = false;
    switch (source->GetContainerBits()) {
    case 8:
      done = tools->Rotate8u(source->GetPlaneAs<const uint8_t>(p),
                             destination->GetPlaneAs<uint8_t>(p), w, h, code, ss, ds);
      break;
    case 16:
      done = tools->Rotate16u(source->GetPlaneAs<const uint16_t>(p),
                              destination->GetPlaneAs<uint16_t>(p), w, h, code, ss, ds);
      break;
    default:
      return false;
    }
    if (!done) {
      return false;
    }
  }
  return true;
}

bool ConvolveSeparable(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                       VXBuffer2D* work, const VXConvolutionKernel* kernel)
{
  if (source == nullptr || destination == nullptr || !source->FitsInto(*destination)) {
    return false;
  }
  const int64_t area = static_cast<int64_t>(source->GetWidth()) * source->GetHeight();
  if (area <= 0 || source->GetWidth() <= 0) {
    return false;
  }
  if ((kernel != nullptr && !kernel->IsValid()) || tools == nullptr) {
    return false;
  }
  if (kernel == nullptr || kernel->IsIdentity()) {
    return CopyBuffer(tools, source, destination, false);
  }
  if (work == nullptr || work->GetPlanePtr(0) == nullptr ||
      static_cast<int64_t>(work->GetWidth()) * work->GetHeight() < area ||
      work->GetContainerBits() != source->GetContainerBits()) {
    return false;
  }
  const int32_t count = kernel->GetWidth() * kernel->GetHeight();
  const auto divisor = static_cast<uint32_t>(kernel->GetDivisor());
  for (uint32_t c = 0; c < source->GetChannels(); ++c) {
    bool done = false;
    switch (source->GetContainerBits()) {
    case 8:
      done = SeparableConvolve(source->GetPlaneAs<const uint8_t>(c),
                               destination->GetPlaneAs<uint8_t>(c), work->GetPlaneAs<uint8_t>(0),
                               source->GetWidth(), source->GetHeight(), kernel->GetTaps(), count,
                               divisor, source->GetStride(), destination->GetStride(), true);
      break;
    case 16:
      done = SeparableConvolve(source->GetPlaneAs<const uint16_t>(c),
                               destination->GetPlaneAs<uint16_t>(c), work->GetPlaneAs<uint16_t>(0),
                               source->GetWidth(), source->GetHeight(), kernel->GetTaps(), count,
                               divisor, source->GetStride(), destination->GetStride(), true);
      break;
    default:
      return false;
    }
    if (!done) {
      return false;
    }
  }
  return true;
}
