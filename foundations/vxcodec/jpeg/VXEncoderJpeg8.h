#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of the 8-bit libjpeg build: writes 8-bit samples, quality-driven or lossless
// depending on the process-wide encoding mode (always lossless above 12 bits).
struct VXJpeg8EncodeState;
class VXEncoderJpeg8 : public VXEncoder
{
  VX_JPEG_ENCODER_MEMBERS(8, 8)
};
