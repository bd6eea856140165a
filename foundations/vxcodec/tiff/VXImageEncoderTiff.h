/*
 * Joins the container-depth and 8-bit TIFF encoders to the shared image encoder template,
 * inheriting the template's constructors for both.
 */
#pragma once

#include "foundations/vxcodec/VXImageEncoderTemplate.h"
#include "foundations/vxcodec/tiff/VXEncoderTiff.h"

class VXImageEncoderTiff : public VXImageEncoderTemplate<VXEncoderTiff>
{
public:
  using VXImageEncoderTemplate<VXEncoderTiff>::VXImageEncoderTemplate;
};

class VXImageEncoderTiff8 : public VXImageEncoderTemplate<VXEncoderTiff8>
{
public:
  using VXImageEncoderTemplate<VXEncoderTiff8>::VXImageEncoderTemplate;
};
