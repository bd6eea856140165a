#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of the 16-bit libjpeg build: writes 16-bit samples, quality-driven or lossless
// depending on the process-wide encoding mode (always lossless above 12 bits).
VX_DECLARE_JPEG_ENCODER(16)
