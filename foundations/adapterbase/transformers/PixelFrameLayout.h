// What the transformers read of a frame's container, checked once, and the row walks they share.
// Every walk checks the buffer it reads or writes against the rows it touches: the frames come
// from files.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"

#include <cstdint>
#include <cstdlib>

namespace velor::dataadapters {

struct PixelFrameLayout
{
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsAllocated = 0;
  uint32_t bitsStored = 0;
  uint32_t samples = 0;
  int32_t lineStep = 0;
  // The layout of the frame's buffers (Interlacing), settled when the container leaves it null.
  int32_t interlacing = 1;
  bool isSigned = false;

  uint32_t BytesPerSample() const { return bitsAllocated / 8; }
  // One row of one plane, and one row of all samples interleaved.
  uint64_t PlaneRowBytes() const { return uint64_t{width} * BytesPerSample(); }
  uint64_t PixelRowBytes() const { return PlaneRowBytes() * samples; }
  uint64_t FrameBytes() const { return PixelRowBytes() * height; }
  // The step between the rows of a source buffer: the line step, or the natural row without one.
  int64_t SourceStride(uint64_t naturalRow) const
  {
    return lineStep != 0 ? lineStep : static_cast<int64_t>(naturalRow);
  }
};

// False for a frame whose samples the transformers cannot lay out: no size, samples that are not
// 8 or 16 bits wide, no samples, or more than 4 GB.
bool ReadPixelFrameLayout(const VemraDental::DataModule::FrameContainerDataType::Frame& frame,
                          PixelFrameLayout& layout);

// The first row of rows that step by stride (negative: upwards from the last row) in a buffer of
// `size` bytes, or null when a row of rowBytes would fall outside it.
const uint8_t* FirstRow(const uint8_t* buffer, uint64_t size, int64_t stride, uint32_t rows,
                        uint64_t rowBytes);
uint8_t* FirstRow(uint8_t* buffer, uint64_t size, int64_t stride, uint32_t rows, uint64_t rowBytes);

// A new zeroed block of `size` bytes for a value's buffer (delete[] by the last reference).
uint8_t* NewBlock(uint64_t size);
// The same without clearing, for a block whose every byte the caller writes.
uint8_t* NewBlockForOverwrite(uint64_t size);

} // namespace velor::dataadapters
