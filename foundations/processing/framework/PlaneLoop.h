#pragma once

#include <cstdint>

namespace velor::processing {

// Runs step(plane, sample) for the planes 0 .. planes - 1 of a buffer, where sample is a value of
// the container's sample type (uint8_t for 8 bits, uint16_t for 16 bits), so that one generic
// step serves both kernel families. Another container, or the first failing plane, gives false.
template <class Step>
bool ForEachPlane(uint32_t planes, uint32_t containerBits, Step&& step)
{
  if (containerBits != 8 && containerBits != 16) {
    return false;
  }
  for (uint32_t p = 0; p < planes; ++p) {
    const bool done = containerBits == 8 ? step(p, uint8_t{}) : step(p, uint16_t{});
    if (!done) {
      return false;
    }
  }
  return true;
}

} // namespace velor::processing
