#pragma once

#include "foundations/vxcodec/jpeg/VXJpegBuildClasses.h"

// Encoder of libjpeg-turbo: 8-bit samples, quality-driven only (refuses the lossless mode).
VX_DECLARE_JPEG_ENCODER(Turbo, 8)
