/*
 * Chooses a libjpeg encoder from the sample bits and forwards the whole encode to it. Both encode
 * calls check CanEncode first, then build a sub-encoder that lives for that one call. Because the
 * factory is virtual, a derived class can supply other sub-encoders while keeping these two entry
 * points.
 */
#include "foundations/vxcodec/jpeg/VXEncoderJpeg.h"

#include "foundations/core/Guarded.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXEncoderJpegTurbo.h"

using namespace velor::vxcodec;

VXEncoderJpeg::~VXEncoderJpeg() = default;

std::unique_ptr<VXEncoder> VXEncoderJpeg::CreateSubEncoder()
{
  std::unique_ptr<VXEncoder> sub;
  const int container = static_cast<int>(GetContainerBits());
  // Encoding mode 1 bypasses libjpeg-turbo, which has no lossless coding. Above 8 bits the next
  // wider build is taken: 10 bits go to the 12-bit build, 13 to the 16-bit one.
  if (bits_ >= 1 && bits_ <= 8 && GetJpegEncodingMode() != 1)
    sub = std::make_unique<VXEncoderJpegTurbo>(width_, height_, channels_, bits_, container,
                                               progress_);
  else if (bits_ >= 1 && bits_ <= 8)
    sub = std::make_unique<VXEncoderJpeg8>(width_, height_, channels_, bits_, container, progress_);
  else if (bits_ >= 9 && bits_ <= 12)
    sub =
        std::make_unique<VXEncoderJpeg12>(width_, height_, channels_, bits_, container, progress_);
  else if (bits_ >= 13 && bits_ <= 16)
    sub =
        std::make_unique<VXEncoderJpeg16>(width_, height_, channels_, bits_, container, progress_);
  if (sub)
    sub->SetComment(comment_);
  return sub;
}

bool VXEncoderJpeg::EncodeFile(const std::string& path)
{
  return velor::core::Guarded(false, [&] {
    if (!CanEncode())
      return false;
    std::unique_ptr<VXEncoder> sub = CreateSubEncoder();
    return sub && sub->EncodeFile(path);
  });
}

bool VXEncoderJpeg::EncodeMemory(uint8_t*& outData, size_t& outSize)
{
  // Cleared before any check, so a refusal by CanEncode leaves the caller with null and 0.
  outData = nullptr;
  outSize = 0;
  return velor::core::Guarded(false, [&] {
    if (!CanEncode())
      return false;
    std::unique_ptr<VXEncoder> sub = CreateSubEncoder();
    return sub && sub->EncodeMemory(outData, outSize);
  });
}
