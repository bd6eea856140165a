#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 8-bit libjpeg build: accepts exactly 8-bit samples (any coding process).
struct VXJpeg8DecodeState;
class VXDecoderJpeg8 : public VXDecoder
{
  VX_JPEG_DECODER_MEMBERS(8, 8)
};
