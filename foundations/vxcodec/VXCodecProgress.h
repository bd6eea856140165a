#pragma once

#include <cstdint>

#include "foundations/imaging/VXBuffer2D.h"

// Progress sink handed to every encoder and decoder: receives a percentage and answers false
// to ask the running codec to stop.
class VXCodecProgress
{
public:
  virtual bool OnProgress(int percent);
  virtual ~VXCodecProgress();
};

// Adapts a codec's percentage to the caller's row-count callback.
class VXImageProgress : public VXCodecProgress
{
public:
  VXImageProgress(VXBuffer2D* buffer, VXImageProgressCallback callback, void* user)
      : buffer_(buffer), callback_(callback), user_(user)
  {
  }

  bool OnProgress(int percent) override;

private:
  VXBuffer2D* buffer_;
  VXImageProgressCallback callback_;
  void* user_;
};

namespace velor::vxcodec {

// Clamps the percentage to 0..100 and asks the progress object; true when there is none.
bool ReportCodecProgress(VXCodecProgress* progress, int percent);

// The row loop shared by the encoder and decoder drivers: for row 0 .. height - 1, reports the
// rounded percentage of rows done, then runs the row's steps; stops at the first false. A
// height of 0 or less fails.
template <class RowSteps>
bool RunCodecRows(VXCodecProgress* progress, int height, RowSteps rowSteps)
{
  if (height <= 0)
    return false;
  int64_t acc = height >> 1;
  for (int row = 0; row < height; ++row) {
    if (!ReportCodecProgress(progress, static_cast<int>(acc / height)))
      return false;
    if (!rowSteps(row))
      return false;
    acc += 100;
  }
  return true;
}

} // namespace velor::vxcodec
