/*
 * Binds two TIFF encoders to a planar VXBuffer2D source; both get their rows from the same
 * template and differ only in base encoder.
 */
#pragma once

#include "foundations/vxcodec/VXEncoderTiff.h"
#include "foundations/vxcodec/VXImageEncoderTemplate.h"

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
