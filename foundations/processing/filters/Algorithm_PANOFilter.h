#pragma once

#include <cstdint>

#include "foundations/processing/filters/PanoramicEnhancement.h"
#include "foundations/processing/framework/AlgorithmLut.h"

class InfosBase;

// The panoramic filters "PANOLINEAR" .. "CRPANOHIGH" (type indexes 15-23): a percentile window
// or a measured two-power tone curve, after a multi-level equalisation for "PANOV2BEST" and
// "PANOV2HIGH". The curve measured by this filter's range computation stays with this filter, so
// another panoramic filter run in between never changes its table.
class Algorithm_PANOFilter : public AlgorithmLut
{
public:
  Algorithm_PANOFilter(BufferTools* tools, int32_t type);
  ~Algorithm_PANOFilter() override;

  bool SetInput(VXBuffer2D* input) override;
  bool SetOutputRange(int32_t low, int32_t high, int32_t channel) override;
  bool SetParameters(const InfosBase* parameters) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;

  const velor::processing::PanoParameters& GetPanoParameters() const { return parameters_; }
  const velor::processing::PanoCurveParameters& GetCurve() const { return curve_; }

protected:
  velor::processing::PanoParameters parameters_;
  velor::processing::PanoCurveParameters curve_;
};
