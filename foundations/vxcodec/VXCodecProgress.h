#pragma once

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
