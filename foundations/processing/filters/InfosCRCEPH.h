#pragma once

#include <cstdint>

#include "foundations/processing/framework/InfosBase.h"

// The Gaussian pre-filter spread of the plate-scanner cephalometric filter.
class InfosCRCEPH : public virtual InfosBase
{
public:
  explicit InfosCRCEPH(int32_t spread = 0);
  ~InfosCRCEPH() override;

  virtual int32_t GetSpread() const;

private:
  int32_t spread_ = 0;
};
