#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of the 16-bit libjpeg build: writes 16-bit samples, quality-driven or lossless
// depending on the process-wide encoding mode (always lossless above 12 bits).
struct VXJpeg16EncodeState;
class VXEncoderJpeg16 : public VXEncoder
{
  VX_JPEG_ENCODER_MEMBERS(16, 16)
};
