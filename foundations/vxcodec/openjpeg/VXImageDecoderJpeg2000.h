#pragma once

#include "foundations/vxcodec/VXImageDecoderTemplate.h"
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"

class VXImageDecoderJpeg2000 : public VXImageDecoderTemplate<VXDecoderJpeg2000>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg2000>::VXImageDecoderTemplate;
};
