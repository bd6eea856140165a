#pragma once

// The codecs of the registry, in lookup order: extension and signature searches stop at the
// first match, and the id lookup takes the first codec with the id.
// Builds without JPEG 2000 (the acquisition plug-ins) end the list after the DICOM codec, so
// "j2k" and "jp2" files resolve to the fallback there.
#ifdef VXCODEC_WITHOUT_JPEG2000
#define VX_IMAGE_CODECS_JPEG2000(X)
#else
#define VX_IMAGE_CODECS_JPEG2000(X) X(VXImageCodec_OpenJpeg2000)
#endif

#define VX_IMAGE_CODECS(X)                                                                         \
  X(VXImageCodec_LibJpeg)                                                                          \
  X(VXImageCodec_LibTiff)                                                                          \
  X(VXImageCodec_LibPNG)                                                                           \
  X(VXImageCodec_BMP)                                                                              \
  X(VXImageCodec_Dicom)                                                                            \
  VX_IMAGE_CODECS_JPEG2000(X)
