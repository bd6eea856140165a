#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "ROTATE_90R" and "ROTATE_90L": quarter turns; the output has the swapped shape.
class Algorithm_RotateFilter : public AlgorithmFilter
{
public:
  Algorithm_RotateFilter(BufferTools* tools, int32_t code);
  ~Algorithm_RotateFilter() override;

  bool Process(VXBuffer2D* output) override;

  int32_t GetCode() const { return code_; }

private:
  // Quarter turns to the left: 1 "ROTATE_90L", 3 "ROTATE_90R".
  int32_t code_ = 0;
};
