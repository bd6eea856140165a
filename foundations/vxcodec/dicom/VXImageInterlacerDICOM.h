#pragma once

#include <cstddef>
#include <cstdint>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXInterlacer.h"

// Fills the pixel block of a Secondary Capture file from a buffer: one row of the buffer's planes
// interleaved at a time (samples unchanged, R, G, B for colour), the progress callback after
// each row. T is the buffer's container type, which the file keeps.
template <class T>
class VXImageInterlacerDICOM : public VXImageInterlacerTemplate<T, T>
{
public:
  VXImageInterlacerDICOM(VXBuffer2D* buffer, uint8_t* block, size_t rowBytes)
      : VXImageInterlacerTemplate<T, T>(*buffer, 0), buffer_(buffer), block_(block),
        rowBytes_(rowBytes)
  {
  }

  // False when a row cannot be served or the callback refuses.
  bool Run(VXImageProgressCallback callback, void* user)
  {
    const int height = buffer_->GetHeight();
    for (int y = 0; y < height; ++y) {
      if (!this->WriteRows(y, block_ + rowBytes_ * static_cast<size_t>(y),
                           static_cast<int32_t>(rowBytes_), 1))
        return false;
      if (callback != nullptr && !callback(buffer_, y, user))
        return false;
    }
    return true;
  }

private:
  VXBuffer2D* buffer_;
  uint8_t* block_;
  size_t rowBytes_;
};
