#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmLut.h"

// Base of the brightness, contrast and gamma adjustments: one signed byte parameter, tuned by an
// InfosBCG record; the image may be adjusted in place.
class Algorithm_BCGFilter : public AlgorithmLut
{
public:
  explicit Algorithm_BCGFilter(BufferTools* tools);
  ~Algorithm_BCGFilter() override;

  bool SupportsInPlace() override;
  bool SetOutputRange(int32_t low, int32_t high, int32_t channel) override;
  bool SetParameters(const InfosBase* parameters) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;

  int8_t GetParameter() const { return parameter_; }

protected:
  // The curve with the parameter at its position and 0 elsewhere, then the window.
  bool FillCurveAndWindow(int8_t brightness, int8_t contrast, int8_t gamma, int32_t low,
                          int32_t high, VXLut* lut, int32_t channel);

  int8_t parameter_ = 0;
};

class Algorithm_BrightnessFilter : public Algorithm_BCGFilter
{
public:
  Algorithm_BrightnessFilter(BufferTools* tools, int8_t parameter);
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
};

class Algorithm_ContrastFilter : public Algorithm_BCGFilter
{
public:
  Algorithm_ContrastFilter(BufferTools* tools, int8_t parameter);
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
};

class Algorithm_GammaFilter : public Algorithm_BCGFilter
{
public:
  Algorithm_GammaFilter(BufferTools* tools, int8_t parameter);
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
};
