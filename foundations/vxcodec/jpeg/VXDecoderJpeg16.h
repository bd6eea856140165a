#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 16-bit libjpeg build: accepts exactly 16-bit samples (any coding process).
VX_DECLARE_JPEG_DECODER(16)
