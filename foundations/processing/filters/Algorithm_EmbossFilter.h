/*
 * Declares a filter that keeps no state of its own and supplies just Process on top of
 * AlgorithmFilter.
 */
#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmFilter.h"

// "EMBOSSFILTER": passes the samples through unchanged.
class Algorithm_EmbossFilter : public AlgorithmFilter
{
public:
  explicit Algorithm_EmbossFilter(BufferTools* tools);
  ~Algorithm_EmbossFilter() override;

  bool Process(VXBuffer2D* output) override;
};
