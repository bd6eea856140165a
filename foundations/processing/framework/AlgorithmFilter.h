#pragma once

#include "foundations/processing/framework/AlgorithmSingleInputEx.h"

// Base of the spatial filters; each subclass supplies Process.
class AlgorithmFilter : public AlgorithmSingleInputEx
{
public:
  explicit AlgorithmFilter(BufferTools* tools);
  ~AlgorithmFilter() override;
};
