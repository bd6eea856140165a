#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmLut.h"

// Base of the cephalometric filters: the mode and the cephalometric window.
class Algorithm_CEPHFilter : public AlgorithmLut
{
public:
  Algorithm_CEPHFilter(BufferTools* tools, int32_t type);
  ~Algorithm_CEPHFilter() override;

  // Stores a mode in 1001-1008; any other value is refused.
  bool SetMode(int32_t mode);
  int32_t GetMode() const { return mode_; }

  bool SetInput(VXBuffer2D* input) override;
  bool SetOutputRange(int32_t low, int32_t high, int32_t channel) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;

protected:
  // The type whose window the table takes.
  virtual int32_t WindowType() const { return typeIndex_; }

  int32_t mode_ = 0;
};
