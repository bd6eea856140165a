/*
 * Joins the TIFF decoder to the shared image decoder template, inheriting the template's
 * constructors.
 */
#pragma once

#include "foundations/vxcodec/VXImageDecoderTemplate.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

class VXImageDecoderTiff : public VXImageDecoderTemplate<VXDecoderTiff>
{
public:
  using VXImageDecoderTemplate<VXDecoderTiff>::VXImageDecoderTemplate;
};
