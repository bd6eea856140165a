#pragma once

#include <cstdint>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/zones/VXZone.h"

class VXHistogram;

// Takes every sample of the runs it is given back out of a histogram of the buffer.
class VXZoneScannerExcludeHistogram : public VXLineScanner
{
public:
  VXZoneScannerExcludeHistogram(const VXBuffer2D* buffer, VXHistogram* histogram);

  bool ScanRun(int32_t x, int32_t y, int32_t length) override;

private:
  template <class T>
  void Exclude(int32_t x, int32_t y, int32_t length);

  const VXBuffer2D* buffer_ = nullptr;
  VXHistogram* histogram_ = nullptr;
  int32_t shift_ = 0;
};
