/*
 * Encodes a planar VXBuffer2D as JPEG 2000, taking interleaved rows from the template.
 */
#pragma once

#include "foundations/vxcodec/VXEncoderJpeg2000.h"
#include "foundations/vxcodec/VXImageEncoderTemplate.h"

class VXImageEncoderJpeg2000 : public VXImageEncoderTemplate<VXEncoderJpeg2000>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg2000>::VXImageEncoderTemplate;
};
