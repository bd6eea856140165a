#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 16-bit libjpeg build: accepts exactly 16-bit samples (any coding process).
struct VXJpeg16DecodeState;
class VXDecoderJpeg16 : public VXDecoder
{
  VX_JPEG_DECODER_MEMBERS(16, 16)
};
