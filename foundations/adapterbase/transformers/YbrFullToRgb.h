// YBR_FULL samples to RGB, in place, with the fixed-point arithmetic of the IJG library's YCbCr
// conversion (16 fraction bits; each chroma term rounded as its tables round it, the green sum
// rounded once): a native YBR_FULL frame gives the same RGB as the JPEG stream it was
// decompressed from gives through the JPEG decoders.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"

#include <cstdint>

namespace velor::dataadapters {

// The three samples of one pixel: Y, Cb and Cr in, R, G and B out; unsigned samples of `bits`
// bits (1 to 16), chroma centred on 2^(bits-1), results clamped to 0..2^bits-1.
void YbrFullToRgb(uint32_t& first, uint32_t& second, uint32_t& third, uint32_t bits);

// Every pixel of a decoded frame as the decoders leave it: three planes (interleave 0) or one
// plane of pixels, in natural (1) or reversed (2) sample order; rows of |lineStep| bytes, width
// pixels of bitsAllocated (8 or 16) bit samples. False when the buffers are shorter than that.
bool YbrFullFrameToRgb(VemraDental::DataModule::FrameContainerDataType::Frame& frame,
                       uint32_t width, uint32_t height, int32_t lineStep, int32_t interleave,
                       uint32_t bitsAllocated, uint32_t bitsStored);

} // namespace velor::dataadapters
