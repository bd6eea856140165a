/*
 * Subtracts the pixels of given runs from a histogram already counted over the same buffer.
 * ScanRun clips a run to the buffer and picks the sample type; Exclude then lowers one count per
 * sample in each channel, relying on that clipping for its row access.
 */
#include "foundations/processing/zones/VXZoneScannerExcludeHistogram.h"

#include <cstddef>

#include "foundations/imaging/VXPixelType.h"
#include "foundations/processing/histogram/VXHistogram.h"

using namespace velor::imaging;

VXZoneScannerExcludeHistogram::VXZoneScannerExcludeHistogram(const VXBuffer2D* buffer,
                                                             VXHistogram* histogram)
    : buffer_(buffer), histogram_(histogram)
{
  // The bins must be the ones the samples were counted in, so the shift is the gap between both
  // depths: 12-bit samples and 8 input bits give 4.
  const int32_t bits = buffer != nullptr ? static_cast<int32_t>(buffer->GetBits()) : 0;
  if (histogram != nullptr && histogram->IsValid()) {
    shift_ = bits - static_cast<int32_t>(histogram->InputBits());
  } else {
    shift_ = bits;
  }
}

template <class T>
void VXZoneScannerExcludeHistogram::Exclude(int32_t x, int32_t y, int32_t length)
{
  for (uint32_t p = 0; p < buffer_->GetChannels(); ++p) {
    const uint8_t* plane = buffer_->GetPlanePtr(p);
    if (plane == nullptr) {
      continue;
    }
    const auto* row =
        reinterpret_cast<const T*>(plane + static_cast<ptrdiff_t>(y) * buffer_->GetStride());
    for (int32_t k = x; k < x + length; ++k) {
      const int32_t bin = ShiftSample(static_cast<int32_t>(row[k]), shift_);
      if (bin < 0) {
        continue;
      }
      // Samples outside the table have no count to give back.
      uint32_t* count = histogram_->GetCountPointer(p, static_cast<uint32_t>(bin));
      // The count is unsigned, so lowering it at 0 would wrap to a huge value.
      if (count != nullptr && *count > 0) {
        --*count;
      }
    }
  }
}

bool VXZoneScannerExcludeHistogram::ScanRun(int32_t x, int32_t y, int32_t length)
{
  if (buffer_ == nullptr || histogram_ == nullptr) {
    return false;
  }
  const int32_t width = buffer_->GetWidth();
  const int32_t height = buffer_->GetHeight();
  // A run without pixels in the buffer is a success, since false would end the zone's scan.
  if (length <= 0 || y < 0 || y >= height || x >= width) {
    return true;
  }
  int64_t start = x;
  int64_t run = length;
  // With x = -3, length 10 and width 5, the run becomes 7 from column 0, then 5.
  if (start < 0) {
    run += start;
    start = 0;
  }
  if (run > width - start) {
    run = width - start;
  }
  if (run < 1) {
    return true;
  }
  x = static_cast<int32_t>(start);
  length = static_cast<int32_t>(run);
  switch (buffer_->GetContainerBits()) {
  case 8:
    Exclude<uint8_t>(x, y, length);
    break;
  case 16:
    Exclude<uint16_t>(x, y, length);
    break;
  default:
    break;
  }
  return true;
}
