#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of the 12-bit libjpeg build: writes 12-bit samples, quality-driven or lossless
// depending on the process-wide encoding mode (always lossless above 12 bits).
VX_DECLARE_JPEG_ENCODER(12)
