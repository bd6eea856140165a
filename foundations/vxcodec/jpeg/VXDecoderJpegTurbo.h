#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of libjpeg-turbo: 8-bit samples of the DCT processes (JpegFrameSuitsTurbo).
struct VXJpegTurboDecodeState;
class VXDecoderJpegTurbo : public VXDecoder
{
  VX_JPEG_DECODER_MEMBERS(Turbo, 8)
};
