/*
 * Holds either a preset number or a set of level gains, fixed at construction.
 */
#include "foundations/processing/filters/InfosEnhanceFilter.h"

#include <algorithm>

InfosEnhanceFilter::InfosEnhanceFilter(int32_t preset) : preset_(preset)
{
}

InfosEnhanceFilter::~InfosEnhanceFilter() = default;

int32_t InfosEnhanceFilter::GetPreset() const
{
  return preset_;
}

InfosTunedEnhanceFilter::InfosTunedEnhanceFilter(const float* gains)
{
  if (gains != nullptr) {
    // Exactly six floats are read from the caller's array; a null pointer leaves every gain at
    // 1.0.
    std::copy(gains, gains + 6, gains_);
  }
}

InfosTunedEnhanceFilter::~InfosTunedEnhanceFilter() = default;

const float* InfosTunedEnhanceFilter::GetGains() const
{
  return gains_;
}
