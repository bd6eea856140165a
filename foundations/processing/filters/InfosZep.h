#pragma once

#include <cstdint>

#include "foundations/processing/framework/InfosBase.h"

// The two tuning values of the intraoral filters.
class InfosZep : public virtual InfosBase
{
public:
  InfosZep(int32_t tuningA = -1, int32_t tuningB = -1);
  ~InfosZep() override;

  virtual int32_t GetTuningA() const;
  virtual int32_t GetTuningB() const;

private:
  int32_t tuningA_ = -1;
  int32_t tuningB_ = -1;
};
