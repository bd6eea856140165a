// The stored bits of decoded samples. A frame may deliver bits above Bits Stored: a stream coded
// at a higher precision than Bits Stored (12-bit data written at 16-bit precision, JPEG or
// JPEG 2000), or native words with other data in their unused high bits. Every syntax delivers
// the same samples: the low Bits Stored bits, sign-extended for signed pixels.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"

#include <cstdint>

namespace velor::dataadapters {

// Samples of bitsAllocated bits (8 or 16, machine order) in `size` bytes. Nothing is written
// where every sample holds its stored bits already.
void KeepStoredBits(uint8_t* data, uint64_t size, uint32_t bitsAllocated, uint32_t bitsStored,
                    bool isSigned);

// Every plane of every frame of an uncompressed container.
void KeepStoredBits(const VemraDental::DataModule::FrameContainerDataType& frames);

} // namespace velor::dataadapters
