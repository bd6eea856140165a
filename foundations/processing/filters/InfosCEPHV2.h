#pragma once

#include <cstdint>

#include "foundations/processing/filters/CephalometricV2.h"
#include "foundations/processing/framework/InfosBase.h"

// The mode, the nine kernel parameters, the flag and the level of the second-version
// cephalometric filters.
class InfosCEPHV2 : public virtual InfosBase
{
public:
  InfosCEPHV2(int32_t mode, const velor::processing::CephV2Parameters& parameters, int16_t level);
  ~InfosCEPHV2() override;

  virtual int32_t GetMode() const;
  virtual velor::processing::CephV2Parameters GetKernelParameters() const;
  virtual int16_t GetLevel() const;

private:
  int32_t mode_ = 0;
  velor::processing::CephV2Parameters parameters_;
  int16_t level_ = 0;
};
