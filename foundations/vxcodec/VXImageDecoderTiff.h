/*
 * Decodes TIFF into a VXImage, allocated and filled by the template's overrides.
 */
#pragma once

#include "foundations/vxcodec/VXDecoderTiff.h"
#include "foundations/vxcodec/VXImageDecoderTemplate.h"

class VXImageDecoderTiff : public VXImageDecoderTemplate<VXDecoderTiff>
{
public:
  using VXImageDecoderTemplate<VXDecoderTiff>::VXImageDecoderTemplate;
};
