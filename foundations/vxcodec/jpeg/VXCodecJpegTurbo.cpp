// libjpeg-turbo's decoder and encoder for 8-bit samples coded with a DCT (its SIMD integer DCT
// gives the same bytes and pixels as the 8-bit libjpeg build, faster). It has no lossless
// process, which stays with the 8-bit build. The system's jpeglib.h is included into a namespace
// of its own; its symbols carry no prefix, unlike the three builds'.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include "foundations/vxcodec/jpeg/VXDecoderJpegTurbo.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpegTurbo.h"

#define VX_JPEG_BITS 8
#define VX_JPEG_NAME Turbo
#define VX_JPEG_NS vxjpegturbo
#define VX_JPEG_WITHOUT_LOSSLESS

namespace vxjpegturbo {
extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}
} // namespace vxjpegturbo

#include "foundations/vxcodec/jpeg/VXJpegBuild.inc"
