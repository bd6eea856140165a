#pragma once

#include "foundations/vxcodec/VXImageDecoderTemplate.h"
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"

// A one-plane target takes the library's samples straight into its plane.
class VXImageDecoderJpeg2000 : public VXImageDecoderDirectTemplate<VXDecoderJpeg2000>
{
public:
  using VXImageDecoderDirectTemplate<VXDecoderJpeg2000>::VXImageDecoderDirectTemplate;
};
