#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "FLIP_H", "FLIP_V" and "ROTATE_180": mirrors every plane.
class Algorithm_FlipFilter : public AlgorithmFilter
{
public:
  Algorithm_FlipFilter(BufferTools* tools, int32_t code);
  ~Algorithm_FlipFilter() override;

  bool Process(VXBuffer2D* output) override;

  int32_t GetCode() const { return code_; }

private:
  // 0 copy, 1 left-right, 2 top-bottom, 3 both.
  int32_t code_ = 0;
};
