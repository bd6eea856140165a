#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Decoder of libjpeg-turbo: 8-bit samples of the DCT processes (JpegFrameSuitsTurbo).
VX_DECLARE_JPEG_DECODER(Turbo, 8)
