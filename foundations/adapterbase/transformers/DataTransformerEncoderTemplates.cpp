/*
 * Offsets signed samples in place, as bytes or 16-bit words depending on the allocated bits.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoderTemplates.h"

namespace velor::dataadapters {
using VemraDental::DataModule::DataTransformerModule::XorTemplate;

bool FlipSampleSigns(uint8_t* data, uint32_t bytes, uint32_t bitsAllocated, uint32_t bitsStored)
{
  if (data == nullptr || bitsStored == 0)
    return false;
  // For 12 stored bits this is 1 << 11, or 0x800; the mask keeps the shift count below 32.
  const uint32_t constant = 1u << ((bitsStored - 1) & 31);
  if (bitsAllocated <= 8) {
    XorTemplate<uint8_t, uint8_t> flip(constant);
    return flip.ConvertRun(data, data, bytes);
  }
  if (bitsAllocated <= 16) {
    // Half a sample at the end cannot be flipped, so the run is refused before a sample changes.
    if (bytes % 2 != 0)
      return false;
    auto* samples = reinterpret_cast<uint16_t*>(data);
    XorTemplate<uint16_t, uint16_t> flip(constant);
    return flip.ConvertRun(samples, samples, bytes / 2);
  }
  return false;
}
} // namespace velor::dataadapters
