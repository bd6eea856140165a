#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of libjpeg-turbo: 8-bit samples, quality-driven only (refuses the lossless mode).
struct VXJpegTurboEncodeState;
class VXEncoderJpegTurbo : public VXEncoder
{
  VX_JPEG_ENCODER_MEMBERS(Turbo, 8)
};
