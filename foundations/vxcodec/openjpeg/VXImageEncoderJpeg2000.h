#pragma once

#include "foundations/vxcodec/VXImageEncoderTemplate.h"
#include "foundations/vxcodec/openjpeg/VXEncoderJpeg2000.h"

// The rows of a one-plane source go from its plane straight into the library's image.
class VXImageEncoderJpeg2000 : public VXImageEncoderDirectTemplate<VXEncoderJpeg2000>
{
public:
  using VXImageEncoderDirectTemplate<VXEncoderJpeg2000>::VXImageEncoderDirectTemplate;
};
