#pragma once

#include "foundations/imaging/VXBuffer2DInfo.h"
#include "foundations/processing/framework/Algorithm.h"

// A filter of one input: Prepare records the input's description, SetInput accepts only inputs
// that description fits into.
class AlgorithmSingleInput : public Algorithm
{
public:
  explicit AlgorithmSingleInput(BufferTools* tools);
  ~AlgorithmSingleInput() override;

  bool Prepare(VXBuffer2D* input) override;
  bool SetInput(VXBuffer2D* input) override;

  const VXBuffer2DInfo& GetExpectedInput() const { return expectedInput_; }
  VXBuffer2D* GetInput() const { return input_; }

protected:
  VXBuffer2DInfo expectedInput_;
  VXBuffer2D* input_ = nullptr;
};
