#pragma once

#include "foundations/vxcodec/VXImageEncoderTemplate.h"
#include "foundations/vxcodec/openjpeg/VXEncoderJpeg2000.h"

class VXImageEncoderJpeg2000 : public VXImageEncoderTemplate<VXEncoderJpeg2000>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg2000>::VXImageEncoderTemplate;
};
