/*
 * Holds two integers, set at construction and returned unchanged; both are -1 unless given.
 */
#include "foundations/processing/filters/InfosZep.h"

InfosZep::InfosZep(int32_t tuningA, int32_t tuningB) : tuningA_(tuningA), tuningB_(tuningB)
{
}

InfosZep::~InfosZep() = default;

int32_t InfosZep::GetTuningA() const
{
  return tuningA_;
}

int32_t InfosZep::GetTuningB() const
{
  return tuningB_;
}
