/*
 * Offers JPEG files to the image codec interface through shared load, save and info templates.
 * Loading decodes into the image, while reading the description uses the plain decoder, which has
 * no image target. Saving first sets the process-wide quality, then picks an encoder from the
 * flags and the encoding mode.
 */
#include "foundations/vxcodec/jpeg/VXImageCodec_LibJpeg.h"

#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecTemplate.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"

using namespace velor::vxcodec;

const char* const* VXImageCodec_LibJpeg::Extensions() const
{
  static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_LibJpeg::Signatures() const
{
  static const uint8_t kStart[] = {0xFF, 0xD8};
  static const VXImageCodecSignature kStartSignature = {0, 2, kStart};
  static const VXImageCodecSignature* const kSignatures[] = {&kStartSignature, nullptr};
  return kSignatures;
}

bool VXImageCodec_LibJpeg::Load(VXImage* image, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  return LoadThroughDecoder<VXImageDecoderJpeg>(*this, image, path, callback, user, flags);
}

bool VXImageCodec_LibJpeg::Save(VXBuffer2D* buffer, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  // Rejected calls return before the shared quality setting is touched.
  if (buffer == nullptr || path.empty())
    return false;
  // The file save always uses the file quality, and leaves it set for later encodes.
  SetJpegQuality(GetJpegFileQuality());
  const bool eightBit = (flags & velor::vxcodec::kSaveEightBit) != 0;
  // The eight-bit flag fixes the encoder whatever the buffer's depth; without it, a 12-bit buffer
  // goes to the 12-bit build. Mode 1 needs the 8-bit build because libjpeg-turbo refuses lossless
  // coding.
  if (eightBit && GetJpegEncodingMode() != 1)
    return SaveThroughEncoder<VXImageEncoderJpegTurbo>(buffer, path, callback, user);
  if (eightBit)
    return SaveThroughEncoder<VXImageEncoderJpeg8>(buffer, path, callback, user);
  return SaveThroughEncoder<VXImageEncoderJpeg>(buffer, path, callback, user);
}

bool VXImageCodec_LibJpeg::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                    int /*flags*/)
{
  return ReadInfoThroughDecoder<VXDecoderJpeg>(description, path);
}
