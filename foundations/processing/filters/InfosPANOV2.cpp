/*
 * Keeps its own copy of a parameter block and returns a fresh copy to each caller.
 */
#include "foundations/processing/filters/InfosPANOV2.h"

InfosPANOV2::InfosPANOV2(const velor::processing::PanoParameters& parameters)
    : parameters_(parameters)
{
}

InfosPANOV2::~InfosPANOV2() = default;

velor::processing::PanoParameters InfosPANOV2::GetPanoParameters() const
{
  return parameters_;
}
