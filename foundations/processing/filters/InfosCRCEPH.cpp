/*
 * Holds one integer, set at construction and returned unchanged.
 */
#include "foundations/processing/filters/InfosCRCEPH.h"

InfosCRCEPH::InfosCRCEPH(int32_t spread) : spread_(spread)
{
}

InfosCRCEPH::~InfosCRCEPH() = default;

int32_t InfosCRCEPH::GetSpread() const
{
  return spread_;
}
