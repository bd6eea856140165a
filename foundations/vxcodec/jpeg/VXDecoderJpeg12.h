#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 12-bit libjpeg build: accepts exactly 12-bit samples (any coding process).
struct VXJpeg12DecodeState;
class VXDecoderJpeg12 : public VXDecoder
{
  VX_JPEG_DECODER_MEMBERS(12, 12)
};
