#pragma once

#include <cstdint>

#include "foundations/processing/filters/Algorithm_CEPHFilter.h"

// "CEPHV1LINEAR" .. "CEPHV1EDGES" (type indexes 24-27). The first version has no BONE or EDGES
// kernel: those two run as "CEPHV1LINEAR", with a trace message, instead of failing every image.
class Algorithm_CEPHV1Filter : public Algorithm_CEPHFilter
{
public:
  Algorithm_CEPHV1Filter(BufferTools* tools, int32_t type);
  ~Algorithm_CEPHV1Filter() override;

  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;

  // The type the kernel runs.
  int32_t KernelType() const;

protected:
  int32_t WindowType() const override { return KernelType(); }
};
