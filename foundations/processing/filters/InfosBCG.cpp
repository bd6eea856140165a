/*
 * Holds one signed byte, set at construction and returned unchanged.
 */
#include "foundations/processing/filters/InfosBCG.h"

InfosBCG::InfosBCG(int8_t parameter) : parameter_(parameter)
{
}

InfosBCG::~InfosBCG() = default;

int8_t InfosBCG::GetParameter() const
{
  return parameter_;
}
