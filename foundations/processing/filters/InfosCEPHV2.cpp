/*
 * Carries the settings of one filter run from its creator to the filter; they are fixed at
 * construction, and the getters return copies.
 */
#include "foundations/processing/filters/InfosCEPHV2.h"

InfosCEPHV2::InfosCEPHV2(int32_t mode, const velor::processing::CephV2Parameters& parameters,
                         int16_t level)
    : mode_(mode), parameters_(parameters), level_(level)
{
}

InfosCEPHV2::~InfosCEPHV2() = default;

int32_t InfosCEPHV2::GetMode() const
{
  return mode_;
}

velor::processing::CephV2Parameters InfosCEPHV2::GetKernelParameters() const
{
  return parameters_;
}

int16_t InfosCEPHV2::GetLevel() const
{
  return level_;
}
