#pragma once

#include <memory>

#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageEncoderTemplate.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpegTurbo.h"

class VXImageEncoderJpeg8 : public VXImageEncoderTemplate<VXEncoderJpeg8>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg8>::VXImageEncoderTemplate;
};

class VXImageEncoderJpeg12 : public VXImageEncoderTemplate<VXEncoderJpeg12>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg12>::VXImageEncoderTemplate;
};

class VXImageEncoderJpeg16 : public VXImageEncoderTemplate<VXEncoderJpeg16>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpeg16>::VXImageEncoderTemplate;
};

class VXImageEncoderJpegTurbo : public VXImageEncoderTemplate<VXEncoderJpegTurbo>
{
public:
  using VXImageEncoderTemplate<VXEncoderJpegTurbo>::VXImageEncoderTemplate;
};

// Up to 8 bits: libjpeg-turbo, or the 8-bit build for the lossless mode.
inline std::unique_ptr<VXEncoder> NewImageEncoderJpeg8(VXBuffer2D* source,
                                                       VXCodecProgress* progress)
{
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
    const int bits = source_ != nullptr ? static_cast<int>(source_->GetBits()) : 0;
    if (bits >= 1 && bits <= 8)
      sub = NewImageEncoderJpeg8(source_, progress_);
    else if (bits >= 9 && bits <= 12)
      sub = std::make_unique<VXImageEncoderJpeg12>(source_, progress_);
    else if (bits >= 13 && bits <= 16)
      sub = std::make_unique<VXImageEncoderJpeg16>(source_, progress_);
    if (sub)
      sub->SetComment(comment_);
    return sub;
  }
};
