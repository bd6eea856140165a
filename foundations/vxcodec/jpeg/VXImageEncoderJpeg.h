/*
 * Lets the JPEG encoders take their rows from a VXBuffer2D. The general encoder keeps the encode
 * calls of VXEncoderJpeg and overrides the factory, so the chosen build is constructed on the
 * source buffer rather than from a list of dimensions.
 */
#pragma once

#include <memory>

#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageEncoderTemplate.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpegTurbo.h"

// Each build reads the rows of a one-plane source straight from its plane (the library only
// reads them).
class VXImageEncoderJpeg8 : public VXImageEncoderDirectTemplate<VXEncoderJpeg8>
{
public:
  using VXImageEncoderDirectTemplate<VXEncoderJpeg8>::VXImageEncoderDirectTemplate;
};

class VXImageEncoderJpeg12 : public VXImageEncoderDirectTemplate<VXEncoderJpeg12>
{
public:
  using VXImageEncoderDirectTemplate<VXEncoderJpeg12>::VXImageEncoderDirectTemplate;
};

class VXImageEncoderJpeg16 : public VXImageEncoderDirectTemplate<VXEncoderJpeg16>
{
public:
  using VXImageEncoderDirectTemplate<VXEncoderJpeg16>::VXImageEncoderDirectTemplate;
};

// Serves quality-driven encoding only; mode 1 has to go to VXImageEncoderJpeg8.
class VXImageEncoderJpegTurbo : public VXImageEncoderDirectTemplate<VXEncoderJpegTurbo>
{
public:
  using VXImageEncoderDirectTemplate<VXEncoderJpegTurbo>::VXImageEncoderDirectTemplate;
};

// Up to 8 bits: libjpeg-turbo, or the 8-bit build for the lossless mode.
inline std::unique_ptr<VXEncoder> NewImageEncoderJpeg8(VXBuffer2D* source,
                                                       VXCodecProgress* progress)
{
  // The mode is read each time an encoder is made, so a change affects the next encode.
  if (velor::vxcodec::GetJpegEncodingMode() != 1)
    return std::make_unique<VXImageEncoderJpegTurbo>(source, progress);
  return std::make_unique<VXImageEncoderJpeg8>(source, progress);
}

// Picks the build by the source's bits; the sub-encoder reads the same source.
class VXImageEncoderJpeg : public VXImageEncoderTemplate<VXEncoderJpeg>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg>::VXImageEncoderTemplate;

  std::unique_ptr<VXEncoder> CreateSubEncoder() override
  {
    std::unique_ptr<VXEncoder> sub;
    // A null source counts as 0 bits, matches no range and yields a null encoder, which the base's
    // encode calls turn into false. The same happens at 17 bits, while 9 bits select the 12-bit
    // build.
    const int bits = source_ != nullptr ? static_cast<int>(source_->GetBits()) : 0;
    if (bits >= 1 && bits <= 8)
      sub = NewImageEncoderJpeg8(source_, progress_);
    else if (bits >= 9 && bits <= 12)
      sub = std::make_unique<VXImageEncoderJpeg12>(source_, progress_);
    else if (bits >= 13 && bits <= 16)
      sub = std::make_unique<VXImageEncoderJpeg16>(source_, progress_);
    // This override does not call the base factory, so it has to pass the comment on itself.
    if (sub)
      sub->SetComment(comment_);
    return sub;
  }
};
