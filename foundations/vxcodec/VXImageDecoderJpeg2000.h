/*
 * Decodes JPEG 2000 into a VXImage, with the row handling inherited from the template.
 */
#pragma once

#include "foundations/vxcodec/VXDecoderJpeg2000.h"
#include "foundations/vxcodec/VXImageDecoderTemplate.h"

class VXImageDecoderJpeg2000 : public VXImageDecoderTemplate<VXDecoderJpeg2000>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg2000>::VXImageDecoderTemplate;
};
