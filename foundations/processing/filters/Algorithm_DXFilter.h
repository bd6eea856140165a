#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmLut.h"

// "DXFILTER": stretches the occupied part of every plane's histogram linearly onto the whole
// output range.
class Algorithm_DXFilter : public AlgorithmLut
{
public:
  Algorithm_DXFilter(BufferTools* tools, int32_t typeIndex);
  ~Algorithm_DXFilter() override;

  bool SetOutputRange(int32_t low, int32_t high, int32_t channel) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
};
