#pragma once

#include <cstdint>
#include <vector>

#include "foundations/processing/filters/Algorithm_CEPHFilter.h"
#include "foundations/processing/filters/CephalometricV2.h"

class InfosBase;

// "CEPHV2LINEAR" .. "CRCEPHEDGES" (type indexes 28-39): the kernel parameters follow the type,
// the mode and the level.
class Algorithm_CEPHV2Filter : public Algorithm_CEPHFilter
{
public:
  Algorithm_CEPHV2Filter(BufferTools* tools, int32_t type, int32_t mode, int16_t level);
  ~Algorithm_CEPHV2Filter() override;

  bool ComputeRange(VXBuffer2D* input, int32_t& low, int32_t& high, int32_t channel) override;
  bool SetParameters(const InfosBase* parameters) override;
  // The window of the base, taken through the tone the range computation left to the table.
  bool FillLut(int32_t low, int32_t high, VXLut* lut, int32_t channel) override;

  const velor::processing::CephV2Parameters& GetKernelParameters() const { return parameters_; }
  int16_t GetLevel() const { return level_; }

protected:
  // Whether the range computation may leave its own samples in input instead of a work image.
  virtual bool MayWorkIn(const VXBuffer2D* input) const;

  velor::processing::CephV2Parameters parameters_;
  int16_t level_ = 4;
  // The toned value of every sample value, where the samples were left untoned; else empty.
  std::vector<uint16_t> tone_;
};
