#pragma once

#include <cstdint>

#include "foundations/processing/filters/IntraoralRangeAnalysis.h"
#include "foundations/processing/framework/AlgorithmLut.h"

// The intraoral sensor and plate filters "ZEP6PERIO" .. "CRIODEJ" (type indexes 3-14): a value
// window per channel from the type's range analysis, the type's tone curve over it, and a level
// correction of the output for "ZEP8ENDO".
class Algorithm_IOFilter : public AlgorithmLut
{
public:
  Algorithm_IOFilter(BufferTools* tools, int32_t type, int32_t tuningA, int32_t tuningB);
  ~Algorithm_IOFilter() override;

  bool SetInput(VXBuffer2D* input) override;
  bool Process(VXBuffer2D* output) override;
  bool SetOutputRange(int32_t low, int32_t high, int32_t channel) override;
  bool SetParameters(const InfosBase* parameters) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;

  virtual int32_t GetTuningA();
  virtual int32_t GetTuningB();
  virtual void SetTuningA(int32_t value);
  virtual void SetTuningB(int32_t value);

  const velor::processing::IntraoralAnalysisContext& GetAnalysis() const { return analysis_; }

protected:
  int32_t tuningA_ = -1;
  int32_t tuningB_ = -1;
  // What the range analysis of this filter's image left for its tone curve.
  velor::processing::IntraoralAnalysisContext analysis_;
};

// The first sensor generation, "ZEP5PERIO", "ZEP5ENDO", "ZEP5DEJ" (type indexes 0-2): the full
// range, through a linear window or a segment curve compressed by the tunings.
class Algorithm_Zep5Filter : public Algorithm_IOFilter
{
public:
  Algorithm_Zep5Filter(BufferTools* tools, int32_t type, int32_t tuningA, int32_t tuningB);
  ~Algorithm_Zep5Filter() override;

  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
};
