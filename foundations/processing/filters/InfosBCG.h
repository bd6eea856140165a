#pragma once

#include <cstdint>

#include "foundations/processing/framework/InfosBase.h"

// The signed byte parameter of the brightness, contrast and gamma filters.
class InfosBCG : public virtual InfosBase
{
public:
  explicit InfosBCG(int8_t parameter = 0);
  ~InfosBCG() override;

  virtual int8_t GetParameter() const;

private:
  int8_t parameter_ = 0;
};
