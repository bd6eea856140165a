/*
 * Turns a frame's attributes into a plain layout and checks its limits, then offers the row starts
 * and memory blocks that code walking the pixels needs. A layout is usable only after a true
 * result, because its fields are filled in before the checks run. The row and block helpers report
 * a refusal as null.
 */
#include "foundations/adapterbase/transformers/PixelFrameLayout.h"

#include <new>

namespace velor::dataadapters {
using VemraDental::DataModule::Interlacing::Enum;
namespace Interlacing = VemraDental::DataModule::Interlacing;

bool ReadPixelFrameLayout(const VemraDental::DataModule::FrameContainerDataType::Frame& frame,
                          PixelFrameLayout& layout)
{
  layout.width = frame.GetWidth().GetValue();
  layout.height = frame.GetHeight().GetValue();
  layout.bitsAllocated = frame.GetBitsAllocated().GetValue();
  layout.bitsStored = frame.GetBitsStored().GetValue();
  layout.samples = frame.GetSamplesPerPixel().IsNull() ? 1 : frame.GetSamplesPerPixel().GetValue();
  layout.lineStep = frame.GetLineStep().GetValue();
  layout.isSigned = !frame.GetSigned().IsNull() && frame.GetSigned().GetValue();
  const auto& interlacing = frame.GetInterlacing();
  if (!interlacing.IsNull()) {
    layout.interlacing = interlacing.GetValue();
  } else {
    // Three buffers can only be planes; one buffer holds whole pixels.
    layout.interlacing = frame.GetPlane(1) != nullptr && frame.GetPlane(2) != nullptr
                             ? Interlacing::Planar
                             : Interlacing::Interleaved;
  }
  if (layout.interlacing < Interlacing::Planar ||
      layout.interlacing > Interlacing::InterleavedSwapped)
    return false;
  if (layout.width == 0 || layout.height == 0 || layout.samples == 0 || layout.samples > 4)
    return false;
  if (layout.bitsAllocated != 8 && layout.bitsAllocated != 16)
    return false;
  // The block allocators below have the same upper bound, so they do not refuse an accepted
  // frame's total size as too large.
  return layout.FrameBytes() <= UINT32_MAX;
}

const uint8_t* FirstRow(const uint8_t* buffer, uint64_t size, int64_t stride, uint32_t rows,
                        uint64_t rowBytes)
{
  if (buffer == nullptr || rows == 0)
    return nullptr;
  const uint64_t step = static_cast<uint64_t>(stride < 0 ? -stride : stride);
  // The last row needs no padding after it: 3 rows of 6 bytes with stride -8 give step 8 and span
  // 8 * 2 + 6 = 22, and the walk starts at buffer + 16.
  const uint64_t span = step * (rows - 1) + rowBytes;
  if (span > size || (rows > 1 && step < rowBytes && stride != 0))
    return nullptr;
  return stride < 0 ? buffer + step * (rows - 1) : buffer;
}

uint8_t* FirstRow(uint8_t* buffer, uint64_t size, int64_t stride, uint32_t rows, uint64_t rowBytes)
{
  return const_cast<uint8_t*>(
      FirstRow(static_cast<const uint8_t*>(buffer), size, stride, rows, rowBytes));
}

uint8_t* NewBlock(uint64_t size)
{
  if (size == 0 || size > UINT32_MAX)
    return nullptr;
  // The trailing parentheses zero the bytes, and nothrow makes a failed allocation give null like
  // a refused size, so callers need one test.
  return new (std::nothrow) uint8_t[size]();
}

uint8_t* NewBlockForOverwrite(uint64_t size)
{
  if (size == 0 || size > UINT32_MAX)
    return nullptr;
  return new (std::nothrow) uint8_t[size];
}

} // namespace velor::dataadapters
