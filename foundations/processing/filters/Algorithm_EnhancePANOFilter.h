#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "PANOSHARPNESS": the small bright structures of a panoramic image (a grey top-hat of its
// noise-cleaned 8-bit copy), scaled back to the image's depth.
class Algorithm_EnhancePANOFilter : public AlgorithmFilter
{
public:
  Algorithm_EnhancePANOFilter(BufferTools* tools, int32_t level);
  ~Algorithm_EnhancePANOFilter() override;

  bool Process(VXBuffer2D* output) override;

  int32_t GetLevel() const { return level_; }

protected:
  int32_t level_ = 2;
};
