#pragma once

#include <cstdint>

#include "foundations/processing/framework/AlgorithmLut.h"

// Maps the image through one of the predefined tables: "NEGATIVE", "BLUE1", "BLUE2", "COLOR1"
// or "COLOR2", chosen by the filter identifier.
class Algorithm_LutFilter : public AlgorithmLut
{
public:
  Algorithm_LutFilter(BufferTools* tools, int32_t filterId);
  ~Algorithm_LutFilter() override;

  bool SetParameters(const InfosBase* parameters) override;
  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;
  // Fills the whole table with the predefined table of the identifier, for the current input.
  virtual bool FillPredefined(VXLut* lut);

  int32_t GetFilterId() const { return filterId_; }

private:
  int32_t filterId_ = 0;
};

namespace velor::processing {

// low 0 and high the largest value of the input's pixel type.
bool ComputeFullRange(const VXBuffer2D* input, int32_t& low, int32_t& high);

} // namespace velor::processing
