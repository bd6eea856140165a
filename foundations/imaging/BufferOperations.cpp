/*
 * Applies single-plane kernels from a BufferTools instance to whole multi-channel buffers. Both
 * functions validate their arguments first, then make one kernel call per channel, choosing the 8-
 * or 16-bit variant by the source's container size. The first failing kernel call ends the loop,
 * so a false result can leave earlier destination planes already written. Blending without a mask
 * is handed to the copy.
 */
#include "foundations/imaging/BufferOperations.h"

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXBuffer2D.h"

namespace velor::imaging {

bool CopyBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                bool replicate)
{
  if (tools == nullptr || source == nullptr || destination == nullptr) {
    return false;
  }
  // Copying a buffer onto itself succeeds before any size, channel or container check runs.
  if (source == destination) {
    return true;
  }
  if (!source->FitsInto(*destination)) {
    return false;
  }
  const int32_t width = source->GetWidth();
  const int32_t height = source->GetHeight();
  if (width <= 0 || height <= 0) {
    return false;
  }
  const uint32_t sourceChannels = source->GetChannels();
  const uint32_t destinationChannels = destination->GetChannels();
  // With one source and three destination channels, replicate makes three passes, reading plane 0
  // each time and writing planes 0, 1 and 2; without it, a single pass writes plane 0 only.
  const uint32_t count = replicate ? destinationChannels : sourceChannels;
  if (count == 0 || sourceChannels == 0 || destinationChannels == 0) {
    return false;
  }
  const uint32_t container = source->GetContainerBits();
  const int32_t sourceStride = source->GetStride();
  const int32_t destinationStride = destination->GetStride();
  bool done = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t s = i % sourceChannels;
    const uint32_t d = i % destinationChannels;
    if (container == 8) {
      done = tools->Copy8u(source->GetPlanePtr(s), destination->GetPlanePtr(d), width, height,
                           sourceStride, destinationStride);
    } else if (container == 16) {
      // Strides are in bytes for both depths, so they pass unscaled beside the 16-bit pointers.
      done = tools->Copy16u(source->GetPlaneAs<const uint16_t>(s),
                            destination->GetPlaneAs<uint16_t>(d), width, height, sourceStride,
                            destinationStride);
    } else {
      return false;
    }
    if (!done) {
      break;
    }
  }
  return done;
}

bool BlendBufferWithMask(BufferTools* tools, const int32_t& value, const int32_t& shift,
                         const VXBuffer2D* source, const VXBuffer2D* mask, VXBuffer2D* destination)
{
  // The mask may not be the destination, because writing one channel would overwrite weights that
  // are still to be read.
  if (tools == nullptr || source == nullptr || destination == nullptr || mask == destination) {
    return false;
  }
  if (mask == nullptr) {
    return CopyBuffer(tools, source, destination, false);
  }
  if (!source->FitsInto(*destination) || mask->GetChannels() < 1 || mask->GetContainerBits() != 8 ||
      mask->GetWidth() < source->GetWidth() || mask->GetHeight() < source->GetHeight()) {
    return false;
  }
  // Clamping must precede the narrowing casts below, which would wrap: 300 cast to uint8_t becomes
  // 44.
  const int32_t v = source->ShiftAndClamp(value, shift);
  const int32_t width = source->GetWidth();
  const int32_t height = source->GetHeight();
  const int32_t sourceStride = source->GetStride();
  const int32_t maskStride = mask->GetStride();
  const int32_t destinationStride = destination->GetStride();
  const uint32_t container = source->GetContainerBits();
  const uint32_t maskChannels = mask->GetChannels();
  // Stays false if the source has no channels, so that case reports failure.
  bool done = false;
  for (uint32_t j = 0; j < source->GetChannels(); ++j) {
    // A mask with fewer channels is reused cyclically: a single-channel mask weights every source
    // channel.
    const uint8_t* weights = mask->GetPlanePtr(j % maskChannels);
    if (container == 8) {
      const uint8_t constant = static_cast<uint8_t>(v);
      done = tools->BlendConstOverPlane8u(constant, source->GetPlanePtr(j), weights,
                                          destination->GetPlanePtr(j), width, height, sourceStride,
                                          maskStride, destinationStride);
    } else if (container == 16) {
      const uint16_t constant = static_cast<uint16_t>(v);
      done = tools->BlendConstOverPlane16u(constant, source->GetPlaneAs<const uint16_t>(j), weights,
                                           destination->GetPlaneAs<uint16_t>(j), width, height,
                                           sourceStride, maskStride, destinationStride);
    } else {
      return false;
    }
    if (!done) {
      break;
    }
  }
  return done;
}

} // namespace velor::imaging
