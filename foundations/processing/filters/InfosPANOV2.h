#pragma once

#include "foundations/processing/filters/PanoramicEnhancement.h"
#include "foundations/processing/framework/InfosBase.h"

// The seven equalisation values and the two tables of eight values of the panoramic filters.
class InfosPANOV2 : public virtual InfosBase
{
public:
  explicit InfosPANOV2(const velor::processing::PanoParameters& parameters);
  ~InfosPANOV2() override;

  virtual velor::processing::PanoParameters GetPanoParameters() const;

private:
  velor::processing::PanoParameters parameters_;
};
