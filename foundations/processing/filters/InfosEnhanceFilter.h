#pragma once

#include <cstdint>

#include "foundations/processing/framework/InfosBase.h"

// The preset number of the pyramid enhancement filter.
class InfosEnhanceFilter : public virtual InfosBase
{
public:
  explicit InfosEnhanceFilter(int32_t preset = 1);
  ~InfosEnhanceFilter() override;

  virtual int32_t GetPreset() const;

private:
  int32_t preset_ = 1;
};

// The six level gains of the tuning form of the enhancement filter.
class InfosTunedEnhanceFilter : public virtual InfosBase
{
public:
  explicit InfosTunedEnhanceFilter(const float* gains = nullptr);
  ~InfosTunedEnhanceFilter() override;

  // Six floats.
  virtual const float* GetGains() const;

private:
  float gains_[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};
