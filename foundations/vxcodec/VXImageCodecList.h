#pragma once

// The codecs of the registry, in lookup order: extension and signature searches stop at the
// first match, and the id lookup takes the first codec with the id.
#define VX_IMAGE_CODECS(X)                                                                         \
  X(VXImageCodec_LibJpeg)                                                                          \
  X(VXImageCodec_LibTiff)                                                                          \
  X(VXImageCodec_LibPNG)                                                                           \
  X(VXImageCodec_BMP)                                                                              \
  X(VXImageCodec_Dicom)                                                                            \
  X(VXImageCodec_OpenJpeg2000)
