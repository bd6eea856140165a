#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of the 8-bit libjpeg build: accepts exactly 8-bit samples (any coding process).
VX_DECLARE_JPEG_DECODER(8)
