#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/twainapp/PngFile.h"
#include "platform/twainabi/TwainDefinitions.h"

namespace velor::twainapp {

// What a source hands back is outside input: every size it states is checked against the bytes
// that came with it before a sample is read.

// The image of a native transfer: a 40-byte bitmap header, a 256-entry palette for 8 bits, then
// the rows (bottom-up for a positive height). size is the size of the handle's block.
bool DecodeDib(const uint8_t* bytes, size_t size, PngImage& image, std::string& error);

// The image of a memory transfer: one plane per call, as the image information describes it;
// last is the final call's record. Rows are sized from BitsPerPixel, as applications do.
bool AssembleMemoryImage(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& last,
                         const std::vector<std::vector<uint8_t>>& planes, PngImage& image,
                         std::string& error);

// The largest memory-transfer buffer the application sets up for one call.
constexpr uint32_t kMaxTransferBuffer = 512u * 1024u * 1024u;

} // namespace velor::twainapp
