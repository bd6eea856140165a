// The 8-bit libjpeg build's decoder and encoder. Its jpeglib.h is included by its own path, so
// the build's jconfig.h, jmorecfg.h and symbol prefixes are the ones found beside it; the
// library's types live in a namespace of their own because the three builds lay them out
// differently.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"

#define VX_JPEG_BITS 8
#define VX_JPEG_NS vxjpeg8

namespace vxjpeg8 {
extern "C" {
#include <gdcm-3.0/gdcmjpeg/8/jerror.h>
#include <gdcm-3.0/gdcmjpeg/8/jpeglib.h>
}
} // namespace vxjpeg8

#include "foundations/vxcodec/jpeg/VXJpegBuild.inc"
