#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 12-bit libjpeg build: accepts exactly 12-bit samples (any coding process).
VX_DECLARE_JPEG_DECODER(12)
